#pragma once

// The profile format on bytes, with no file access: finding an item's value in
// a file's content and editing one item of it. SettingsFile wraps these with
// locking and atomic replacement; the fuzz target and tests call them directly.

#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vormaline::profile {

enum class Encoding { kGbk, kUtf8, kUtf16Le, kUtf16Be };

// The encoding a file's content is in, told by its byte-order mark.
Encoding DetectEncoding(std::string_view content);

// The value of section/key in `content` (whole file bytes, mark included).
// Names and result are GBK; a missing section or key gives the empty text.
std::string ReadValue(std::string_view content, std::string_view section, std::string_view key);

struct Edit {
  std::error_code error;  // invalid_argument for a name the format cannot hold
  bool changed = false;   // false when the item already holds the value
  std::string content;    // the new file content when changed
};

// `content` with section/key set to `value`, every other byte kept. Names and
// value are GBK; the content keeps its encoding and mark. CR and LF in the
// value become blanks, and the value is quoted when it would not read back as
// itself otherwise.
Edit WriteValue(std::string_view content, std::string_view section, std::string_view key,
                std::string_view value);

struct ItemValue {
  std::string_view key;
  std::string_view value;
  // When set, the value is instead every one of these parts followed by
  // `partEnd` (a list kept as one value), written straight into the new
  // content: a roster's stored form runs to hundreds of kilobytes, and is
  // never built on its own.
  const std::vector<std::string>* parts = nullptr;
  std::string_view partEnd = {};
};

// `content` with the items of one section set in order: exactly the content
// that WriteValue for each item in turn gives, found in one pass over the
// file and built with one copy. Any item that WriteValue refuses makes the
// whole edit fail, with nothing changed.
Edit WriteValues(std::string_view content, std::string_view section,
                 std::span<const ItemValue> items);

// The same edit into `out`, whose memory is reused: on success `out` holds
// the new content when `changed` is true and is unspecified otherwise.
std::error_code WriteValues(std::string_view content, std::string_view section,
                            std::span<const ItemValue> items, std::string& out, bool& changed);

// An item's value as one text, its parts joined.
std::string JoinedValue(const ItemValue& item);

// Whether two names are the same name to the reader: ASCII letters compare
// without case, every other character byte for byte.
bool SameName(std::string_view a, std::string_view b);

}  // namespace vormaline::profile
