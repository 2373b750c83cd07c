#include "tools/sheettool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "settings/location.h"
#include "settings/settingsfile.h"
#include "settings/settingskeys.h"
#include "settings/workingstate.h"
#include "sheet/matchsheet.h"
#include "sheet/pairinglines.h"
#include "sheet/timestamp.h"
#include "text/gb18030.h"
#include "tools/mappedfile.h"
#include "tools/platform.h"
#include "ui/systemclock.h"

#ifndef VORMALINE_VERSION
#define VORMALINE_VERSION "unknown"
#endif

namespace vormaline::tools {

namespace {

constexpr std::string_view kName = "vormaline-sheet";

constexpr std::string_view kHelp =
    "Usage: vormaline-sheet [OPTION]...\n"
    "Composes a match sheet from the settings file of Vormaline and writes it to\n"
    "standard output. The settings file is only read, never created or changed.\n"
    "\n"
    "  --settings FILE     the settings file to read (default: the one the program uses)\n"
    "  --section NAME      where the description comes from: 赛事说明, the state saved\n"
    "                      at the last close (default), or 推荐设置, the recommended\n"
    "                      preset; the rosters always come from 赛事说明\n"
    "  --motto TEXT        宗旨\n"
    "  --rules TEXT        规则\n"
    "  --venue TEXT        地点\n"
    "  --password TEXT     统一密码\n"
    "  --organizer TEXT    组织者\n"
    "  --first-clan TEXT   the first clan's name\n"
    "  --second-clan TEXT  the second clan's name\n"
    "  --time TEXT         时间 (default: now, as in 2024年3月5日 8点7分)\n"
    "  --first FILE        the first clan's roster, one name per line (UTF-8 or GBK);\n"
    "                      - reads standard input\n"
    "  --second FILE       the second clan's roster, likewise\n"
    "  --gbk               write GBK bytes with CR LF line ends, exactly as the window\n"
    "                      copies the sheet (default: UTF-8 with LF)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Texts on the command line are UTF-8 (on Windows, Unicode). Exit status: 0 when\n"
    "the sheet was written, 1 when the settings file is missing or cannot be read or\n"
    "the sheet cannot be written, 2 for bad usage or a roster file that cannot be read.\n";

// 赛事说明 and 推荐设置 as the command line spells them.
constexpr std::string_view kStateSectionUtf8 = "\xE8\xB5\x9B\xE4\xBA\x8B\xE8\xAF\xB4\xE6\x98\x8E";
constexpr std::string_view kPresetSectionUtf8 = "\xE6\x8E\xA8\xE8\x8D\x90\xE8\xAE\xBE\xE7\xBD\xAE";

struct Failure {
  int code;
  std::string message;
};

using platform::Content;
using platform::WriteAll;

// The sheet streamed out in large chunks from one buffer that is filled and
// written again and again: its pages stay in the cache and fault only once,
// and the reader of a pipe takes each chunk while the next is made. A pipe
// is widened to hold several chunks where the system allows: with the usual
// 64 KiB, every write waited for the reader to empty the pipe, and the two
// took turns on the processor some forty times a long sheet.
// With `utf8`, each chunk, whole lines of GBK with CR LF, goes out as UTF-8
// with LF: converted while it is still in the cache, never as one long text.
class ChunkWriter {
 public:
  // The buffer is not cleared: a short sheet touches only the pages it fills.
  ChunkWriter(int fd, bool utf8)
      : fd_(fd), utf8_(utf8), buffer_(std::make_unique_for_overwrite<char[]>(kChunk)) {
    platform::PrepareOutput(fd);
  }

  char* Reserve(std::size_t n) {
    if (size_ - used_ < n) {
      Flush();
      if (size_ < n) {  // a line longer than a chunk
        buffer_ = std::make_unique_for_overwrite<char[]>(n);
        size_ = n;
      }
    }
    return buffer_.get() + used_;
  }
  void Commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  // Whether everything reached the descriptor.
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  static constexpr std::size_t kChunk = std::size_t{1} << 18;

  void Flush() {
    // After a failed write the rest is dropped: the run fails all the same.
    const std::string_view gbk(buffer_.get(), used_);
    used_ = 0;
    if (!ok_) return;
    if (!utf8_) {
      ok_ = WriteAll(fd_, gbk, Content::kBytes);
      return;
    }
    std::string text = gb18030::ToUtf8(gbk);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      text[kept++] = text[i];
    }
    text.resize(kept);
    ok_ = WriteAll(fd_, text, Content::kText);
  }

  int fd_;
  bool utf8_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = kChunk;
  std::size_t used_ = 0;
  bool ok_ = true;
};

int Report(const Failure& failure) {
  std::string text;
  text.append(kName).append(": ").append(failure.message).append("\n");
  if (failure.code == kExitUsage)
    text.append("Try '").append(kName).append(" --help' for more information.\n");
  WriteAll(STDERR_FILENO, text, Content::kText);
  return failure.code;
}

std::string Quoted(const std::filesystem::path& path) {
  std::string quoted(1, '\'');
  quoted.append(platform::PathToUtf8(path)).push_back('\'');
  return quoted;
}

std::string Reason(int error) { return std::generic_category().message(error); }

// The whole content of an open descriptor, read straight into the result.
bool ReadAll(int fd, std::string& content) {
  struct stat info {};
  std::size_t expected = 1 << 16;
  // A regular file's size is known: one byte of room beyond it shows the end
  // without growing the buffer, whose every new page costs a fault.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    expected = static_cast<std::size_t>(info.st_size) + 1;
  std::size_t size = content.size();
  for (;;) {
    if (content.size() == size) content.resize(size + expected);
    const ssize_t n = ::read(fd, content.data() + size, content.size() - size);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    size += static_cast<std::size_t>(n);
    expected = std::max<std::size_t>(expected, 1 << 16);
  }
  content.resize(size);
  return true;
}

// A roster's names for the pairing lines. A UTF-8 roster file is converted a
// slice of whole lines at a time into one small buffer, used again and
// again, just before its names are written: the first lines of the sheet go
// out while the rest is still to be converted, and the converted roster is
// never held whole (a fresh page every 4 KiB of it cost a fault).
class RosterNames {
 public:
  // Names used as they are.
  explicit RosterNames(RosterLines lines) : names_(lines) {}
  // The names of well-formed UTF-8 with LF or CR LF line ends, as GBK.
  static RosterNames Converted(std::string_view utf8) {
    RosterNames names({});
    names.utf8_ = utf8;
    return names;
  }

  bool Next(const char*& begin, const char*& stop) {
    while (!names_.Next(begin, stop)) {
      if (!ConvertSlice()) return false;
    }
    return true;
  }
  const char* readableEnd() const { return names_.readableEnd(); }

 private:
  static constexpr std::size_t kSlice = std::size_t{1} << 15;

  bool ConvertSlice();

  NameCursor names_;
  std::string_view utf8_;  // still to be converted
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
};

bool RosterNames::ConvertSlice() {
  if (utf8_.empty()) return false;
  // Whole lines, up to the last LF in a slice's length, or to the first LF
  // after it for a longer name: in UTF-8, 0x0A is never part of a character.
  std::size_t cut = utf8_.size();
  if (cut > kSlice) {
    std::size_t lf = utf8_.rfind('\n', kSlice - 1);
    if (lf == std::string_view::npos) lf = utf8_.find('\n', kSlice);
    if (lf != std::string_view::npos) cut = lf + 1;
  }
  const std::string_view slice = utf8_.substr(0, cut);
  utf8_.remove_prefix(cut);
  const std::size_t room = gb18030::WellFormedUtf8Room(slice.size());
  if (size_ < room) {
    size_ = std::max(room, gb18030::WellFormedUtf8Room(kSlice));
    buffer_ = std::make_unique_for_overwrite<char[]>(size_);
  }
  // The file was found well-formed as a whole; should it have been changed
  // by another program since, a slice that no longer is goes out as read.
  const char* end = gb18030::FromWellFormedUtf8(slice, buffer_.get());
  names_ = NameCursor(end != nullptr ? RosterLines{{buffer_.get(), end}, LineEnds::kLfOrCrLf}
                                     : RosterLines{slice, LineEnds::kLfOrCrLf});
  return true;
}

// A roster file's names, GBK bytes with LF or CR LF between lines. Files
// made here are UTF-8, taken as the window takes typed text; files made on
// the other system are GBK, which is what a file that is not UTF-8 is taken
// for, and used byte for byte as read, as the window keeps what it read: a
// byte that begins no character stands alone and never takes the line end
// behind it.
class RosterFile {
 public:
  RosterFile() = default;
  RosterFile(const RosterFile&) = delete;
  RosterFile& operator=(const RosterFile&) = delete;

  std::optional<Failure> Read(const std::string& file);
  // The names, which refer to the content read. The whole of it is checked
  // for UTF-8 here, before any line of the sheet is written.
  RosterNames Names() const;

 private:
  bool Load(int fd);

  MappedFile mapped_;
  std::string read_;          // the content, unless mapped
  std::string_view content_;  // the file's bytes
};

// A regular file is mapped with its pages in place: they are the system's
// cached copy, neither copied nor cleared. Anything else is read, and so is
// standard input that was partly read before (a map would start at its top).
bool RosterFile::Load(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      ::lseek(fd, 0, SEEK_CUR) == 0) {
    if (mapped_.Map(fd, static_cast<std::size_t>(info.st_size), kExitUsage)) {
      content_ = mapped_.bytes();
      return true;
    }
  }
  if (!ReadAll(fd, read_)) return false;
  content_ = read_;
  return true;
}

std::optional<Failure> RosterFile::Read(const std::string& file) {
  if (file == "-") {
    if (!Load(STDIN_FILENO))
      return Failure{kExitUsage, "cannot read a roster from standard input: " + Reason(errno)};
  } else {
    int error = 0;
    const int fd = platform::OpenForReading(platform::PathFromUtf8(file), error);
    if (fd < 0)
      return Failure{kExitUsage, "cannot read the roster file '" + file + "': " + Reason(error)};
    const bool read = Load(fd);
    error = errno;
    ::close(fd);
    if (!read)
      return Failure{kExitUsage, "cannot read the roster file '" + file + "': " + Reason(error)};
  }
  return std::nullopt;
}

RosterNames RosterFile::Names() const {
  // A byte-order mark is no name.
  const std::string_view utf8 = content_.substr(content_.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  if (gb18030::IsUtf8(utf8)) return RosterNames::Converted(utf8);
  return RosterNames({content_, LineEnds::kLfOrCrLf});
}

struct Options {
  std::optional<std::filesystem::path> settings;
  std::string section{settingskeys::kStateSection};
  // The description parts given on the command line, already GB18030.
  std::optional<std::string> motto, rules, venue, password, organizer, firstClan, secondClan, time;
  std::optional<std::string> firstRosterFile, secondRosterFile;
  bool gbk = false;
  bool help = false;
  bool version = false;
};

std::optional<Failure> ParseArguments(std::span<const std::string_view> args, Options& options) {
  struct TextOption {
    std::string_view name;
    std::optional<std::string> Options::*target;
  };
  static constexpr TextOption kTexts[] = {
      {"--motto", &Options::motto},
      {"--rules", &Options::rules},
      {"--venue", &Options::venue},
      {"--password", &Options::password},
      {"--organizer", &Options::organizer},
      {"--first-clan", &Options::firstClan},
      {"--second-clan", &Options::secondClan},
      {"--time", &Options::time},
  };
  auto usage = [](std::string message) { return Failure{kExitUsage, std::move(message)}; };

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--gbk") {
      options.gbk = true;
      continue;
    }
    if (arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    if (!arg.starts_with("--")) return usage("unexpected argument '" + std::string(arg) + "'");

    // --name VALUE or --name=VALUE
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    auto takeValue = [&]() -> std::optional<std::string_view> {
      if (value) return value;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };

    const TextOption* text = nullptr;
    for (const TextOption& candidate : kTexts)
      if (candidate.name == name) text = &candidate;
    const bool known = text != nullptr || name == "--settings" || name == "--section" ||
                       name == "--first" || name == "--second";
    if (!known) return usage("unknown option '" + std::string(name) + "'");
    const std::optional<std::string_view> given = takeValue();
    if (!given) return usage("option '" + std::string(name) + "' needs a value");

    if (name == "--settings") {
      options.settings = platform::PathFromUtf8(*given);
    } else if (name == "--first") {
      options.firstRosterFile = std::string(*given);
    } else if (name == "--second") {
      options.secondRosterFile = std::string(*given);
    } else if (!gb18030::IsUtf8(*given)) {
      return usage("the value of '" + std::string(name) + "' is not UTF-8 text");
    } else if (name == "--section") {
      if (*given == kStateSectionUtf8) {
        options.section = settingskeys::kStateSection;
      } else if (*given == kPresetSectionUtf8) {
        options.section = settingskeys::kPresetSection;
      } else {
        return usage("unknown section '" + std::string(*given) + "': use " +
                     std::string(kStateSectionUtf8) + " or " + std::string(kPresetSectionUtf8));
      }
    } else if (std::optional<std::string> gb = gb18030::FromWellFormedUtf8(*given)) {
      options.*(text->target) = std::move(*gb);
    } else {
      return usage("the value of '" + std::string(name) + "' is not UTF-8 text");
    }
  }
  if (options.firstRosterFile == "-" && options.secondRosterFile == "-")
    return usage("only one roster can be read from standard input");
  return std::nullopt;
}

// The settings file must be there and readable: its reader turns every
// failure into empty texts, which would make a sheet of nothing.
std::optional<Failure> CheckSettingsFile(const std::filesystem::path& path) {
  int error = 0;
  const int fd = platform::OpenForReading(path, error);
  if (fd < 0) {
    if (error == ENOENT)
      return Failure{kExitSettings, "the settings file " + Quoted(path) + " does not exist"};
    return Failure{kExitSettings,
                   "cannot read the settings file " + Quoted(path) + ": " + Reason(error)};
  }
  char probe;
  const bool readable = ::read(fd, &probe, 1) >= 0;
  error = errno;
  ::close(fd);
  if (!readable)
    return Failure{kExitSettings,
                   "cannot read the settings file " + Quoted(path) + ": " + Reason(error)};
  return std::nullopt;
}

std::string Now() { return TimeStampText(SystemClock().Now()); }

// The file the program uses, by the program's own rule. Before the program's
// first start in the user's folder, that file does not exist yet and the
// start would copy the administrator's file beside the program into place:
// that file is read where it is, since the tool never creates anything.
std::filesystem::path DefaultSettingsFile(const std::filesystem::path& programDir) {
  const SettingsPlace place = ChooseSettingsPlace(programDir, SettingsEnvironment::FromProcess());
  if (!place.seed.empty() && platform::IsMissing(place.file)) return place.seed;
  return place.file;
}

}  // namespace

int RunSheetTool(std::span<const std::string_view> args, const std::filesystem::path& programDir) {
  Options options;
  if (std::optional<Failure> failure = ParseArguments(args, options)) return Report(*failure);
  if (options.help) return WriteAll(STDOUT_FILENO, kHelp, Content::kText) ? kExitOk : kExitSettings;
  if (options.version)
    return WriteAll(STDOUT_FILENO, std::string(kName) + " " + VORMALINE_VERSION + "\n",
                    Content::kText)
               ? kExitOk
               : kExitSettings;

  MatchSheet sheet;
  std::optional<RosterFile> firstRoster, secondRoster;
  if (options.firstRosterFile) {
    if (auto failure = firstRoster.emplace().Read(*options.firstRosterFile))
      return Report(*failure);
  }
  if (options.secondRosterFile) {
    if (auto failure = secondRoster.emplace().Read(*options.secondRosterFile))
      return Report(*failure);
  }
  // The file is read only for the parts the command line leaves open; when it
  // names the file, the file must be there all the same.
  const bool everyPartGiven = options.motto && options.rules && options.venue && options.password &&
                              options.organizer && options.firstClan && options.secondClan &&
                              firstRoster && secondRoster;
  if (options.settings || !everyPartGiven) {
    const std::filesystem::path path =
        options.settings ? *options.settings : DefaultSettingsFile(programDir);
    if (auto failure = CheckSettingsFile(path)) return Report(*failure);
    const SettingsFile file(path);
    const WorkingState state = LoadLastState(file);
    static_cast<EventFields&>(sheet) =
        options.section == settingskeys::kPresetSection ? LoadPreset(file) : state.fields;
    sheet.firstRoster = RosterBoxText(state.firstRoster);
    sheet.secondRoster = RosterBoxText(state.secondRoster);
  }

  auto apply = [](std::optional<std::string>& given, std::string& field) {
    if (given) field = std::move(*given);
  };
  apply(options.motto, sheet.motto);
  apply(options.rules, sheet.rules);
  apply(options.venue, sheet.venue);
  apply(options.password, sheet.password);
  apply(options.organizer, sheet.organizer);
  apply(options.firstClan, sheet.firstClan);
  apply(options.secondClan, sheet.secondClan);
  sheet.time = options.time ? std::move(*options.time) : Now();
  RosterNames first = firstRoster ? firstRoster->Names() : RosterNames({sheet.firstRoster});
  RosterNames second = secondRoster ? secondRoster->Names() : RosterNames({sheet.secondRoster});

  ChunkWriter out(STDOUT_FILENO, !options.gbk);
  const std::string header = ComposeSheetHeader(sheet);
  char* const at = out.Reserve(header.size());
  out.Commit(std::copy(header.begin(), header.end(), at));
  WritePairingNames(first, second, out);
  const bool written = out.Finish();
  if (!written) return Report({kExitSettings, "cannot write the sheet: " + Reason(errno)});
  return kExitOk;
}

}  // namespace vormaline::tools
