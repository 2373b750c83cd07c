#include "settings/profiletext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "text/gb18030.h"

namespace vormaline::profile {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

// The bytes a reader strips from both ends of a line, a name and a value.
bool IsBlank(char c) {
  const unsigned char b = Byte(c);
  return (b >= 0x09 && b <= 0x0D) || b == 0x1A || b == 0x20;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// In GBK a byte of 0x80 or above takes the next byte with it, whatever it is,
// so a trail byte is never read as "]", "=" or a letter. UTF-8 needs no such
// care: all bytes of its multi-byte characters are 0x80 or above.
size_t Step(std::string_view s, size_t i, bool dbcs) { return dbcs && Byte(s[i]) >= 0x80 ? 2 : 1; }

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIn(std::string_view a, std::string_view b, bool dbcs) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    const size_t step = Step(a, i, dbcs);
    if (step == 2) {
      if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
    i += step;
  }
  return true;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

struct Line {
  enum Kind { kBlank, kHeader, kItem } kind = kBlank;
  std::string_view name;
  std::string_view value;
};

Line ParseLine(std::string_view raw, bool dbcs) {
  Line line;
  const std::string_view t = Trim(raw);
  if (t.empty()) return line;
  if (t.front() == '[') {
    size_t close = std::string_view::npos;
    for (size_t i = 1; i < t.size(); i += Step(t, i, dbcs)) {
      if (t[i] == ']') close = i;
    }
    line.kind = Line::kHeader;
    line.name = Trim(close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1));
    return line;
  }
  size_t eq = 0;
  while (eq < t.size() && t[eq] != '=') eq += Step(t, eq, dbcs);
  line.kind = Line::kItem;
  line.name = Trim(t.substr(0, std::min(eq, t.size())));
  if (eq < t.size()) line.value = Unquote(Trim(t.substr(eq + 1)));
  return line;
}

// Walks the first section named `section`: hands every item line in it, in
// order, to `visit(begin, end, line)` until that returns false. `insertAt`
// ends behind the last line walked, item or header. Returns whether the
// section was found. The next CR and the next LF are each searched for again
// only once passed, so that the walk reads every byte about twice whatever the
// line ends are (CR alone, say), with the library's fast byte search.
template <class Visit>
bool WalkSection(std::string_view text, bool dbcs, std::string_view section, size_t& insertAt,
                 Visit visit) {
  bool found = false;
  const size_t n = text.size();
  size_t nextCr = 0, nextLf = 0;
  bool searched = false;
  auto lineEnd = [&](size_t from) {
    if (!searched || nextCr < from) nextCr = std::min(text.find('\r', from), n);
    if (!searched || nextLf < from) nextLf = std::min(text.find('\n', from), n);
    searched = true;
    return std::min(nextCr, nextLf);
  };
  size_t i = 0;
  while (i < n) {
    while (i < n && IsLineEnd(text[i])) ++i;
    if (i >= n) break;
    const size_t begin = i;
    i = lineEnd(i);
    const std::string_view raw = text.substr(begin, i - begin);
    if (!found) {
      // Outside the wanted section only headers matter; skip the full parse.
      const std::string_view t = Trim(raw);
      if (t.empty() || t.front() != '[') continue;
    }
    const Line line = ParseLine(raw, dbcs);
    if (line.kind == Line::kBlank) continue;
    if (line.kind == Line::kHeader) {
      if (found) break;
      if (SameNameIn(line.name, section, dbcs)) {
        found = true;
        insertAt = i;
      }
      continue;
    }
    insertAt = i;
    if (!visit(begin, i, line)) break;
  }
  return found;
}

struct Found {
  bool section = false;
  size_t insertAt = 0;  // end of the section's last item line, or of its header line
  bool item = false;
  size_t lineBegin = 0;
  size_t lineEnd = 0;
  std::string_view fileKey;
  std::string_view value;
};

// The first section of that name counts, and in it the first key of that name.
Found Lookup(std::string_view text, bool dbcs, std::string_view section, std::string_view key) {
  Found f;
  f.section =
      WalkSection(text, dbcs, section, f.insertAt, [&](size_t begin, size_t end, const Line& line) {
        if (!SameNameIn(line.name, key, dbcs)) return true;
        f.item = true;
        f.lineBegin = begin;
        f.lineEnd = end;
        f.fileKey = line.name;
        f.value = line.value;
        return false;
      });
  return f;
}

// ---- Unicode files ------------------------------------------------------

std::string GbkToUtf8(std::string_view s) { return gb18030::ToUtf8(s); }
std::string Utf8ToGbk(std::string_view s) { return gb18030::FromUtf8(s); }

// UTF-16 to UTF-8, keeping unpaired surrogates as three-byte sequences so that
// converting back gives every code unit of the file as it was.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t k) -> uint32_t {
    const uint32_t a = Byte(bytes[2 * k]);
    const uint32_t b = Byte(bytes[2 * k + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (size_t k = 0; k < units; ++k) {
    const uint32_t u = unit(k);
    if (u >= 0xD800 && u < 0xDC00 && k + 1 < units) {
      const uint32_t low = unit(k + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        gb18030::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++k;
        continue;
      }
    }
    gb18030::AppendUtf8(out, u);
  }
  return out;
}

std::string Utf8ToUtf16(std::string_view s, bool bigEndian) {
  std::string out;
  out.reserve(s.size() * 2);
  auto put = [&](uint32_t u) {
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  };
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = Byte(s[i]);
    const size_t len = b < 0x80 ? 1 : b < 0xC0 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 0;
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    if (len == 0 || i + len > s.size()) {
      put(0xFFFD);
      ++i;
      continue;
    }
    bool valid = true;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char c = Byte(s[i + k]);
      if ((c & 0xC0) != 0x80) valid = false;
      cp = cp << 6 | (c & 0x3F);
    }
    if (!valid || cp > 0x10FFFF) {
      put(0xFFFD);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
    i += len;
  }
  return out;
}

// A file's content as text to parse: GBK as it is, Unicode as UTF-8.
struct Decoded {
  Encoding encoding = Encoding::kGbk;
  std::string own;        // the converted text, when the file was not GBK
  std::string_view text;  // what to parse
  std::string tail;       // an odd last byte of a UTF-16 file, kept as it was

  bool Dbcs() const { return encoding == Encoding::kGbk; }
  // A GBK text from the caller in the encoding of `text`.
  std::string In(std::string_view gbk) const { return Dbcs() ? std::string(gbk) : GbkToUtf8(gbk); }
  std::string Out(std::string_view s) const { return Dbcs() ? std::string(s) : Utf8ToGbk(s); }
};

Decoded Decode(std::string_view content) {
  Decoded d;
  d.encoding = DetectEncoding(content);
  switch (d.encoding) {
    case Encoding::kGbk:
      d.text = content;
      break;
    case Encoding::kUtf8:
      d.text = content.substr(kUtf8Mark.size());
      break;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be: {
      std::string_view body = content.substr(2);
      if (body.size() % 2 != 0) {
        d.tail = std::string(body.substr(body.size() - 1));
        body.remove_suffix(1);
      }
      d.own = Utf16ToUtf8(body, d.encoding == Encoding::kUtf16Be);
      d.text = d.own;
      break;
    }
  }
  return d;
}

std::string Encode(const Decoded& d, std::string&& text) {
  switch (d.encoding) {
    case Encoding::kGbk:
      return std::move(text);
    case Encoding::kUtf8:
      return std::string(kUtf8Mark) + std::string(text);
    case Encoding::kUtf16Le:
      return std::string(kUtf16LeMark) + Utf8ToUtf16(text, false) + d.tail;
    case Encoding::kUtf16Be:
      return std::string(kUtf16BeMark) + Utf8ToUtf16(text, true) + d.tail;
  }
  return std::move(text);
}

// The line "key=value" that reads back as exactly that key and value, if any.
std::optional<std::string> ItemLine(std::string_view key, std::string_view value, bool dbcs) {
  const bool quote =
      !value.empty() &&
      (IsBlank(value.front()) || IsBlank(value.back()) ||
       (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
  // Built in place: a roster's value runs to hundreds of kilobytes.
  std::string line;
  line.reserve(key.size() + value.size() + 3);
  line.append(key).push_back('=');
  if (quote) line.push_back('"');
  line.append(value);
  if (quote) line.push_back('"');
  const Line parsed = ParseLine(line, dbcs);
  if (parsed.kind != Line::kItem || parsed.name != key || parsed.value != value)
    return std::nullopt;
  return line;
}

bool ValidName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (IsLineEnd(c)) return false;
  }
  return true;
}

bool ValidSection(std::string_view section, bool dbcs) {
  if (!ValidName(section)) return false;
  const std::string header = '[' + std::string(section) + ']';
  const Line parsed = ParseLine(header, dbcs);
  return parsed.kind == Line::kHeader && parsed.name == section;
}

}  // namespace

Encoding DetectEncoding(std::string_view content) {
  if (content.starts_with(kUtf8Mark)) return Encoding::kUtf8;
  if (content.starts_with(kUtf16LeMark)) return Encoding::kUtf16Le;
  if (content.starts_with(kUtf16BeMark)) return Encoding::kUtf16Be;
  return Encoding::kGbk;
}

bool SameName(std::string_view a, std::string_view b) { return SameNameIn(a, b, true); }

std::string ReadValue(std::string_view content, std::string_view section, std::string_view key) {
  if (section.empty() || key.empty()) return {};
  const Decoded d = Decode(content);
  const Found f = Lookup(d.text, d.Dbcs(), d.In(section), d.In(key));
  return f.item ? d.Out(f.value) : std::string();
}

Edit WriteValue(std::string_view content, std::string_view section, std::string_view key,
                std::string_view value) {
  Edit edit;
  const Decoded d = Decode(content);
  const bool dbcs = d.Dbcs();
  const std::string sec = d.In(section);
  const std::string k = d.In(key);
  // A line end inside a value would start a new line, and with it a new key
  // or section; it is stored as a blank instead.
  std::string v = d.In(value);
  for (char& c : v) {
    if (IsLineEnd(c)) c = ' ';
  }
  const std::optional<std::string> newLine = ValidName(k) ? ItemLine(k, v, dbcs) : std::nullopt;
  if (!ValidSection(sec, dbcs) || !newLine) {
    edit.error = std::make_error_code(std::errc::invalid_argument);
    return edit;
  }

  const std::string_view text = d.text;
  const Found f = Lookup(text, dbcs, sec, k);
  std::string out;
  if (f.item) {
    // A Unicode file's value that reads as the value given is kept as the
    // file spells it: some characters (U+E78D and the other private-use ones
    // of code page 936, broken UTF-8) read as GBK codes that read back as
    // others.
    if (f.value == v || (!dbcs && d.Out(f.value) == value)) return edit;
    // Keep the key as the file spells it, unless that spelling would not read back.
    std::optional<std::string> line = ItemLine(f.fileKey, v, dbcs);
    if (!line) line = newLine;
    out.reserve(text.size() + line->size());
    out.append(text.substr(0, f.lineBegin)).append(*line).append(text.substr(f.lineEnd));
  } else if (f.section) {
    out.reserve(text.size() + newLine->size() + 2);
    out.append(text.substr(0, f.insertAt)).append("\r\n").append(*newLine);
    out.append(text.substr(f.insertAt));
  } else {
    out.reserve(text.size() + sec.size() + newLine->size() + 8);
    out.append(text);
    if (!out.empty() && !IsLineEnd(out.back())) out.append("\r\n");
    out.append("[").append(sec).append("]\r\n").append(*newLine).append("\r\n");
  }
  edit.changed = true;
  edit.content = Encode(d, std::move(out));
  return edit;
}

namespace {

struct Planned;

// An item line of the section being edited: where it stands in the file, and
// its name and value as they read after the edits so far.
struct Slot {
  size_t begin = 0;
  size_t end = 0;
  std::string_view name;            // as the file spells it, or as the new line will
  std::string_view value;           // the file's value, while `latest` is null
  const Planned* latest = nullptr;  // the item last written to it
};

// Every item line of the first section of that name, walked as Lookup walks it.
bool ScanSection(std::string_view text, std::string_view section, size_t& insertAt,
                 std::vector<Slot>& slots) {
  return WalkSection(text, true, section, insertAt,
                     [&](size_t begin, size_t end, const Line& line) {
                       slots.push_back({begin, end, line.name, line.value});
                       return true;
                     });
}

// An item to write, checked, with what its line needs.
struct Planned {
  std::string_view key;
  std::string_view value;  // the caller's, or `own` where line ends became blanks
  std::string own;
  const std::vector<std::string>* parts = nullptr;  // instead of `value`, when set
  std::string_view partEnd;
  bool quote = false;
};

// A value, not empty, that would not read back as itself unquoted: blanks at
// either end, or a pair of quotation marks around it (which a reader takes off).
bool NeedsQuotes(char front, char back, bool longerThanOne) {
  return IsBlank(front) || IsBlank(back) || (IsQuote(front) && back == front && longerThanOne);
}

size_t PartsSize(const Planned& p) {
  size_t size = 0;
  for (const std::string& part : *p.parts) size += part.size() + p.partEnd.size();
  return size;
}

// Whether a list's value needs quotes, told from its ends: its length is
// wanted only for a value that begins and ends with the same quotation mark.
// The value is not built, nor all of it visited.
bool PartsNeedQuotes(const Planned& p) {
  const std::vector<std::string>& parts = *p.parts;
  const std::string_view end = p.partEnd;
  char front = 0, back = 0;
  bool empty = true;
  for (const std::string& part : parts) {
    if (!part.empty() || !end.empty()) {
      front = part.empty() ? end.front() : part.front();
      empty = false;
      break;
    }
  }
  if (empty) return false;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!end.empty() || !it->empty()) {
      back = end.empty() ? it->back() : end.back();
      break;
    }
  }
  // Line ends become blanks, and are blanks already to NeedsQuotes.
  return NeedsQuotes(front, back, IsQuote(front) && back == front && PartsSize(p) >= 2);
}

// Copies a short text with a few fixed-size moves instead of a library call:
// a list has tens of thousands of parts, most under 16 bytes.
char* CopyText(char* out, std::string_view text) {
  const char* in = text.data();
  const size_t n = text.size();
  if (n >= 8 && n <= 16) {
    uint64_t a, b;
    std::memcpy(&a, in, 8);
    std::memcpy(&b, in + n - 8, 8);
    std::memcpy(out, &a, 8);
    std::memcpy(out + n - 8, &b, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t a, b;
    std::memcpy(&a, in, 4);
    std::memcpy(&b, in + n - 4, 4);
    std::memcpy(out, &a, 4);
    std::memcpy(out + n - 4, &b, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) out[i] = in[i];
  } else {
    std::memcpy(out, in, n);
  }
  return out + n;
}

// Writes into a string, growing it as needed. The string and its memory may
// come from an earlier edit: its length is raised only where room is missing,
// so bytes it already has are written over, not filled first.
class Writer {
 public:
  Writer(std::string& out, size_t expected) : out_(out) {
    if (out_.size() < expected) out_.resize(expected);
    at_ = out_.data();
  }
  void Reserve(size_t n) {
    if (n > out_.size() - Used()) {
      const size_t used = Used();
      out_.resize(std::max(out_.size() * 2, used + n));
      at_ = out_.data() + used;
    }
  }
  void Put(std::string_view text) {
    Reserve(text.size());
    at_ = CopyText(at_, text);
  }
  // For loops that write straight into the room Reserve made: where the next
  // byte goes, where the room ends, and taking what was written up to `to`.
  char* Cursor() { return at_; }
  char* Limit() { return out_.data() + out_.size(); }
  void Skip(char* to) { at_ = to; }
  size_t Used() const { return static_cast<size_t>(at_ - out_.data()); }
  char* At(size_t offset) { return out_.data() + offset; }
  void Finish() { out_.resize(Used()); }

 private:
  std::string& out_;
  char* at_;
};

// Writes the parts, each followed by the mark, then turns line ends into
// blanks as for any value: a rare member that holds a lone CR or LF. Looking
// for them afterwards, over the written bytes at once, costs less than
// checking each of tens of thousands of short parts on the way.
void PutParts(Writer& w, const Planned& p) {
  const size_t begin = w.Used();
  const std::string_view end = p.partEnd;
  // Cursor and limit stay in locals, which the byte stores cannot alias.
  char* at = w.Cursor();
  char* limit = w.Limit();
  for (const std::string& part : *p.parts) {
    const size_t room = part.size() + end.size();
    if (room > static_cast<size_t>(limit - at)) {
      w.Skip(at);
      w.Reserve(room);
      at = w.Cursor();
      limit = w.Limit();
    }
    at = CopyText(at, part);
    if (end.size() == 1) {
      *at++ = end.front();
    } else {
      at = CopyText(at, end);
    }
  }
  w.Skip(at);
  char* const stop = w.At(w.Used());
  for (const char lineEnd : {'\r', '\n'}) {
    for (char* c = w.At(begin);
         (c = static_cast<char*>(std::memchr(c, lineEnd, static_cast<size_t>(stop - c))));)
      *c++ = ' ';
  }
}

// Whether the parts of a list, line ends as blanks, spell `text`. Stops at
// the first difference, so a changed list is seldom visited far.
bool PartsSpell(const Planned& p, std::string_view text) {
  size_t at = 0;
  auto same = [&](std::string_view piece) {
    if (piece.size() > text.size() - at) return false;
    if (text.compare(at, piece.size(), piece) != 0) {
      for (size_t i = 0; i < piece.size(); ++i) {
        if ((IsLineEnd(piece[i]) ? ' ' : piece[i]) != text[at + i]) return false;
      }
    }
    at += piece.size();
    return true;
  };
  for (const std::string& part : *p.parts) {
    if (!same(part) || !same(p.partEnd)) return false;
  }
  return at == text.size();
}

std::string Text(const Planned& p) {
  if (!p.parts) return std::string(p.value);
  std::string text;
  Writer w(text, 0);
  PutParts(w, p);
  w.Finish();
  return text;
}

bool SameValue(const Slot& slot, const Planned& p) {
  if (slot.latest == nullptr) return p.parts ? PartsSpell(p, slot.value) : slot.value == p.value;
  const Planned& q = *slot.latest;
  if (!q.parts) return p.parts ? PartsSpell(p, q.value) : q.value == p.value;
  // The same list key twice in one edit: rare enough to join both.
  return p.parts ? Text(q) == Text(p) : PartsSpell(q, p.value);
}

// Whether "name=value" reads back as that name and value.
bool ReadsBack(std::string_view name, const Planned& p) {
  if (!ValidName(name)) return false;
  // The name reads back or not whatever the value, and the quoting makes
  // every value without line ends read back: a list is checked by its name.
  return ItemLine(name, p.parts ? std::string_view() : p.value, true).has_value();
}

// The room a line takes. A list's is taken as that of the value it replaces,
// and a little more: a roster is mostly saved again at about its old length,
// and room that is not needed still costs a fill. A longer list grows it.
size_t ExpectedLineSize(std::string_view name, const Planned& p, std::string_view oldValue) {
  const size_t value = !p.parts           ? p.value.size()
                       : oldValue.empty() ? p.parts->size() * 8
                                          : oldValue.size() + oldValue.size() / 128;
  return name.size() + 3 + value + 16;
}

void PutLine(Writer& w, std::string_view name, const Planned& p) {
  w.Put(name);
  w.Put("=");
  if (p.quote) w.Put("\"");
  if (p.parts) {
    PutParts(w, p);
  } else {
    w.Put(p.value);
  }
  if (p.quote) w.Put("\"");
}

}  // namespace

std::string JoinedValue(const ItemValue& item) {
  if (!item.parts) return std::string(item.value);
  std::string joined;
  for (const std::string& part : *item.parts) joined.append(part).append(item.partEnd);
  return joined;
}

std::error_code WriteValues(std::string_view content, std::string_view section,
                            std::span<const ItemValue> items, std::string& out, bool& changed) {
  changed = false;
  if (DetectEncoding(content) != Encoding::kGbk) {
    // Files with a byte-order mark are converted item by item; they are not
    // what the program writes, and stay small.
    std::string current(content);
    for (const ItemValue& item : items) {
      Edit one = WriteValue(current, section, item.key, JoinedValue(item));
      if (one.error) return one.error;
      if (!one.changed) continue;
      current = std::move(one.content);
      changed = true;
    }
    if (changed) out = std::move(current);
    return {};
  }

  // Every item is checked before anything is changed.
  const std::error_code invalid = std::make_error_code(std::errc::invalid_argument);
  if (!ValidSection(section, true)) return invalid;
  std::vector<Planned> planned(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const ItemValue& item = items[i];
    Planned& p = planned[i];
    p.key = item.key;
    if (item.parts) {
      p.parts = item.parts;
      p.partEnd = item.partEnd;
      p.quote = PartsNeedQuotes(p);
    } else {
      p.value = item.value;
      if (item.value.find('\r') != std::string_view::npos ||
          item.value.find('\n') != std::string_view::npos) {
        p.own = item.value;
        for (char& c : p.own) {
          if (IsLineEnd(c)) c = ' ';
        }
        p.value = p.own;
      }
      p.quote =
          !p.value.empty() && NeedsQuotes(p.value.front(), p.value.back(), p.value.size() >= 2);
    }
    if (!ReadsBack(p.key, p)) return invalid;
  }

  size_t insertAt = 0;
  std::vector<Slot> slots;
  const bool sectionFound = ScanSection(content, section, insertAt, slots);
  const size_t original = slots.size();
  for (const Planned& item : planned) {
    Slot* slot = nullptr;
    for (Slot& s : slots) {
      if (SameNameIn(s.name, item.key, true)) {
        slot = &s;
        break;
      }
    }
    if (slot == nullptr) {
      // A new key goes after the section's last item line, the lines added
      // before it included.
      slots.push_back({0, 0, item.key, {}, &item});
      changed = true;
      continue;
    }
    if (SameValue(*slot, item)) continue;
    // The key as the file spells it, unless that spelling would not read back.
    if (slot->name != item.key && !ReadsBack(slot->name, item)) slot->name = item.key;
    slot->latest = &item;
    changed = true;
  }
  if (!changed) return {};

  // The new content's length, near enough that growing or filling spare room
  // costs little: the old content without the lines being replaced, and the
  // new lines.
  size_t size = content.size() + section.size() + 8;
  for (size_t k = 0; k < slots.size(); ++k) {
    if (!slots[k].latest) continue;
    size += ExpectedLineSize(slots[k].name, *slots[k].latest, slots[k].value) + 2;
    if (k < original) size -= slots[k].end - slots[k].begin;
  }
  Writer w(out, size);
  if (sectionFound) {
    size_t at = 0;
    for (size_t k = 0; k < original; ++k) {
      if (!slots[k].latest) continue;
      w.Put(content.substr(at, slots[k].begin - at));
      PutLine(w, slots[k].name, *slots[k].latest);
      at = slots[k].end;
    }
    w.Put(content.substr(at, insertAt - at));
    for (size_t k = original; k < slots.size(); ++k) {
      w.Put("\r\n");
      PutLine(w, slots[k].name, *slots[k].latest);
    }
    w.Put(content.substr(insertAt));
  } else {
    w.Put(content);
    if (!content.empty() && !IsLineEnd(content.back())) w.Put("\r\n");
    w.Put("[");
    w.Put(section);
    w.Put("]\r\n");
    for (const Slot& s : slots) {
      PutLine(w, s.name, *s.latest);
      w.Put("\r\n");
    }
  }
  w.Finish();
  return {};
}

Edit WriteValues(std::string_view content, std::string_view section,
                 std::span<const ItemValue> items) {
  Edit edit;
  edit.error = WriteValues(content, section, items, edit.content, edit.changed);
  if (edit.error || !edit.changed) {
    edit.changed = false;
    edit.content.clear();
  }
  return edit;
}

}  // namespace vormaline::profile
