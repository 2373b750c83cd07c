// vormaline-sheet run as a process, the way chat bots and scripts run it.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "settings/settingsfile.h"
#include "settings/workingstate.h"
#include "sheet/matchsheet.h"
#include "sheet/timestamp.h"
#include "support/files.h"
#include "support/keptbytes.h"
#include "text/gb18030.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace vormaline {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

const fs::path kTool = VORMALINE_SHEET_TOOL;

#ifdef _WIN32
const fs::path kNullDevice = "NUL";

std::wstring Utf16(std::string_view utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), wide.data(),
                                      static_cast<int>(wide.size()));
  EXPECT_TRUE(utf8.empty() || n > 0) << utf8;
  wide.resize(static_cast<std::size_t>(n));
  return wide;
}

// The command line's UTF-8 for GBK bytes. Wine has no GB18030 converter:
// the arguments are made with the program's own codec, which its own tests
// hold against the C library's on Linux; what the tool writes is still held
// against the fixture sheets.
std::string Utf8(std::string_view gbk) { return gb18030::ToUtf8(gbk); }
#else
const fs::path kNullDevice = "/dev/null";

// The command line's UTF-8 for GBK bytes, by glibc's converter.
std::string Utf8(std::string_view gbk) {
  iconv_t cd = ::iconv_open("UTF-8", "GB18030");
  std::string out(gbk.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  std::size_t inLeft = gbk.size();
  char* to = out.data();
  std::size_t outLeft = out.size();
  const std::size_t done = ::iconv(cd, &in, &inLeft, &to, &outLeft);
  ::iconv_close(cd);
  EXPECT_NE(done, static_cast<std::size_t>(-1)) << gbk;
  out.resize(out.size() - outLeft);
  return out;
}
#endif

// A roster as a file made here: UTF-8 with LF.
std::string Utf8Lines(std::string_view gbk) {
  std::string text = Utf8(gbk);
  std::erase(text, '\r');
  return text;
}

// 2024年3月5日 8点7分, the time of the seeded sheet, and 推荐设置.
const std::string kSeededTime =
    "2024\xE5\xB9\xB4"
    "3\xE6\x9C\x88"
    "5\xE6\x97\xA5 8\xE7\x82\xB9"
    "7\xE5\x88\x86";
const std::string kPresetSection = "\xE6\x8E\xA8\xE8\x8D\x90\xE8\xAE\xBE\xE7\xBD\xAE";

// The tricky sheet's description as command-line arguments.
std::vector<std::string> TrickyParts() {
  const MatchSheet s = test::TrickyNamesSheet();
  return {"--first-clan", Utf8(s.firstClan), "--second-clan", Utf8(s.secondClan),
          "--motto",      Utf8(s.motto),     "--rules",       Utf8(s.rules),
          "--venue",      Utf8(s.venue),     "--organizer",   Utf8(s.organizer),
          "--password",   Utf8(s.password),  "--time",        Utf8(s.time)};
}

struct Outcome {
  int exit = -1;
  std::string out;
  std::string err;
};

struct Invocation {
  fs::path program = kTool;
  std::vector<std::string> args;  // UTF-8; UTF-16 on Windows' command line
  fs::path input = kNullDevice;   // standard input
  fs::path output;                // standard output to this file instead of a pipe
#ifdef _WIN32
  HANDLE outputHandle = nullptr;  // standard output to this handle instead
#else
  std::vector<std::string> env;    // NAME=VALUE set in the environment
  std::vector<std::string> unset;  // names taken out of the environment
  bool unprivileged = false;       // as an ordinary user when run by root
#endif
};

#ifdef _WIN32
// One argument as the C runtime's wmain splits the command line again:
// quoted, a quote and the backslashes before it or before the closing quote escaped.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// Everything that arrives on a pipe until its writer closes it.
std::string Drain(HANDLE pipe) {
  std::string bytes;
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  ::CloseHandle(pipe);
  return bytes;
}

Outcome Start(const Invocation& call) {
  std::wstring commandLine = Quoted(call.program.wstring());
  for (const std::string& arg : call.args) commandLine += L" " + Quoted(Utf16(arg));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  EXPECT_TRUE(::CreatePipe(&outRead, &outWrite, &inherit, 0));
  EXPECT_TRUE(::CreatePipe(&errRead, &errWrite, &inherit, 0));
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = ::CreateFileW(call.input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                               OPEN_EXISTING, 0, nullptr);
  HANDLE output = call.output.empty() ? nullptr
                                      : ::CreateFileW(call.output.c_str(), GENERIC_WRITE, 0,
                                                      &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = call.outputHandle ? call.outputHandle : output ? output : outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  const bool started = ::CreateProcessW(call.program.c_str(), commandLine.data(), nullptr, nullptr,
                                        TRUE, 0, nullptr, nullptr, &startup, &process);
  EXPECT_TRUE(started) << call.program << " " << ::GetLastError();
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  ::CloseHandle(input);
  if (output) ::CloseHandle(output);

  Outcome run;
  std::thread errors([&run, errRead] { run.err = Drain(errRead); });
  run.out = Drain(outRead);
  errors.join();
  if (started) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) run.exit = static_cast<int>(code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  return run;
}
#else

// The ordinary user that scripts/deps.sh test creates, else nobody.
std::string UnprivilegedIds() {
  if (const struct passwd* pw = ::getpwnam("vormaline-test"))
    return std::to_string(pw->pw_uid) + ":" + std::to_string(pw->pw_gid);
  return "65534:65534";
}

Outcome Start(const Invocation& call) {
  std::vector<std::string> argv;
  if (call.unprivileged && ::geteuid() == 0) {
    const std::string ids = UnprivilegedIds();
    const std::size_t colon = ids.find(':');
    argv = {"setpriv", "--reuid=" + ids.substr(0, colon), "--regid=" + ids.substr(colon + 1),
            "--clear-groups", "--"};
  }
  argv.push_back(call.program.string());
  argv.insert(argv.end(), call.args.begin(), call.args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<std::string> envStrings(call.env);
  auto replaced = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    for (const std::string& e : call.env)
      if (std::string_view(e).substr(0, e.find('=')) == name) return true;
    return std::find(call.unset.begin(), call.unset.end(), name) != call.unset.end();
  };
  for (char** e = environ; *e; ++e)
    if (!replaced(*e)) envStrings.emplace_back(*e);
  std::vector<char*> cenv;
  for (std::string& e : envStrings) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  int out[2], err[2];
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, call.input.c_str(), O_RDONLY, 0);
  if (call.output.empty())
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, call.output.c_str(), O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);

  Outcome run;
  EXPECT_EQ(spawned, 0) << argv[0];
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (spawned == 0 && open > 0 && ::poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.exit = WEXITSTATUS(status);
  return run;
}
#endif

Outcome StartWith(std::vector<std::string> args) {
  Invocation call;
  call.args = std::move(args);
  return Start(call);
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Data(const char* name) { return (fs::path(VORMALINE_TEST_DATA) / name).string(); }

// The first `count` lines of a fixture sheet, or the lines from `count` on when negative.
std::string Lines(const std::string& text, int count) {
  std::size_t at = 0;
  for (int i = 0; i < std::abs(count); ++i) at = text.find('\n', at) + 1;
  return count >= 0 ? text.substr(0, at) : text.substr(at);
}

// --- the sheet for the invocations of a table, against the fixture sheets ---

struct GoldenCase {
  const char* name;
  std::vector<std::string> args;
  const char* input;  // "first": the first roster file on standard input; null for none
  std::string expected;
};

// Roster files of the tricky sheet, one of each kind: the first as a file
// made on the other system (GBK, CR LF, no final line break), the second as
// one made here (UTF-8, LF).
struct TrickyRosters {
  TrickyRosters() {
    const MatchSheet s = test::TrickyNamesSheet();
    WriteBytes(first(), s.firstRoster);
    WriteBytes(second(), Utf8Lines(s.secondRoster));
  }
  fs::path first() const { return dir.path() / "first.txt"; }
  fs::path second() const { return dir.path() / "second.txt"; }
  TempFolder dir;
};

// A settings file whose saved state has the tricky description and the
// seeded rosters, beside the seeded preset.
struct TrickyState {
  TrickyState() {
    WriteBytes(file(), Fixture("seeded_settings.ini"));
    SettingsFile settings(file());
    WorkingState state = LoadLastState(settings);
    state.fields = test::TrickyNamesSheet();
    state.fields.time.clear();
    EXPECT_FALSE(SaveState(settings, state));
  }
  fs::path file() const { return dir.path() / "state.ini"; }
  TempFolder dir;
};

std::vector<GoldenCase> GoldenCases(const TrickyRosters& rosters, const TrickyState& state) {
  const std::string seededUtf8 = Fixture("seeded_sheet.utf8.txt");
  const std::string trickyUtf8 = Fixture("tricky_names_sheet.utf8.txt");
  const std::string seededGbk = Fixture("seeded_sheet.txt");
  const std::string trickyGbk = Fixture("tricky_names_sheet.txt");
  const std::vector<std::string> seeded = {"--settings", Data("seeded_settings.ini")};
  const std::vector<std::string> tricky = {"--settings", state.file().string()};
  const std::vector<std::string> files = {"--first", rosters.first().string(), "--second",
                                          rosters.second().string()};
  const std::vector<std::string> stdinFirst = {"--first", "-", "--second",
                                               rosters.second().string()};
  return {
      {"saved state", With(seeded, {"--time", kSeededTime}), nullptr, seededUtf8},
      {"saved state in GBK", With(seeded, {"--time", kSeededTime, "--gbk"}), nullptr, seededGbk},
      // The preset holds no rosters: they come from the saved state.
      {"preset with the saved rosters",
       With(seeded, {"--section", kPresetSection, "--time", kSeededTime}), nullptr, seededUtf8},
      {"saved state differing from the preset", With(tricky, {"--time", "t"}), nullptr,
       Lines(trickyUtf8, 12) + Lines(seededUtf8, -12)},
      {"preset differing from the saved state",
       With(tricky, {"--section=" + kPresetSection, "--time", kSeededTime}), nullptr, seededUtf8},
      {"every part replaced", With(With(seeded, TrickyParts()), files), nullptr, trickyUtf8},
      {"every part replaced, in GBK", With(With(seeded, TrickyParts()), With(files, {"--gbk"})),
       nullptr, trickyGbk},
      {"first roster on standard input, no settings file", With(TrickyParts(), stdinFirst), "first",
       trickyUtf8},
  };
}

TEST(SheetToolTest, InvocationsGiveTheFixtureSheets) {
  TempFolder empty;  // no settings file beside the program copy here
  const fs::path program = empty.path() / kTool.filename();
  fs::copy_file(kTool, program);
  const TrickyRosters rosters;
  const TrickyState state;
  for (const GoldenCase& c : GoldenCases(rosters, state)) {
    SCOPED_TRACE(c.name);
    Invocation call;
    call.program = program;
    call.args = c.args;
    if (c.input) call.input = rosters.first();
    const Outcome run = Start(call);
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.expected);
  }
}

// --- --gbk is what the window composes from the same input ---

struct Input {
  const char* name;
  std::string firstFile;  // roster file bytes as written to disk
  std::string secondFile;
  std::string firstBox;  // the same rosters as the window's roster boxes hold them (GBK, CR LF)
  std::string secondBox;
};

// Long rosters: names of GBK and four-byte characters, with LF in the file
// and CR LF in the box, the file's names far beyond the first few kilobytes
// broken when `brokenAt` is given, and one name longer than the output's chunks.
Input LongRosters(const char* name, std::size_t brokenAt = 0) {
  Input in{name, "", "", "", ""};
  for (std::size_t i = 0; i < 20000; ++i) {
    std::string member = i % 3 == 0 ? "\xD7\xDA\xD6\xBC" : "k\x94\x39\xFC\x36";
    member.append(i % 7, 'z');
    if (brokenAt != 0 && i % brokenAt == brokenAt - 1)
      member += '\xD7';  // a lead byte without its trail byte at the line's end
    in.firstFile += member + "\n";
    in.firstBox += member + "\r\n";
  }
  in.secondFile = std::string(300000, 'w') + "\r\nx\r\n";  // chunks are 256 KiB
  in.secondBox = in.secondFile;
  return in;
}

// Two long UTF-8 rosters, converted a slice of 32 KiB at a time: Chinese
// names with ASCII letters, now and then a character of a four-byte code,
// and one name longer than a slice. With `brokenAt`, each file holds a byte
// that is no UTF-8 there, far behind its start: the whole file is then taken
// for GBK, byte for byte.
Input LongUtf8Rosters(const char* name, std::size_t brokenAt = 0) {
  Input in{name, "", "", "", ""};
  for (std::size_t i = 0; i < 20000; ++i) {
    std::string utf8 = "\xE5\xAE\x97", gb = "\xD7\xDA";  // 宗
    utf8.append(i % 4, 'a');
    gb.append(i % 4, 'a');
    if (i % 9 == 0) {
      utf8 += "\xF0\x9F\x98\x80";  // U+1F600
      gb += "\x94\x39\xFC\x36";
    }
    if (i == 7000) {
      for (int k = 0; k < 20000; ++k) utf8 += "\xE6\x97\xA8";  // 旨
      for (int k = 0; k < 20000; ++k) gb += "\xD6\xBC";
    }
    std::string utf8b = std::string(i % 3, 'b') + "\xE4\xB8\x80\xE6\x97\xA8";  // 一旨
    std::string gbb = std::string(i % 3, 'b') + "\xD2\xBB\xD6\xBC";
    if (brokenAt != 0 && i == brokenAt) {
      utf8 += "\xFF";
      utf8b += "\xE6\x97";  // cut short
    }
    in.firstFile += utf8 + "\n";
    in.firstBox += (brokenAt != 0 ? utf8 : gb) + "\r\n";
    in.secondFile += utf8b + "\r\n";
    in.secondBox += (brokenAt != 0 ? utf8b : gbb) + "\r\n";
  }
  return in;
}

TEST(SheetToolTest, GbkOutputIsTheWindowsComposition) {
  const std::vector<Input> inputs = {
      LongRosters("long rosters"),
      LongUtf8Rosters("long UTF-8 rosters"),
      LongUtf8Rosters("long UTF-8 roster, broken far in", 15000),
      LongRosters("long rosters, broken far in", 4999),
      {"empty rosters", "", "", "", ""},
      {"uneven, no final line break", "a\nb\nc", "x", "a\r\nb\r\nc", "x"},
      {"empty lines keep their places", "a\n\n\nb\n", "\n", "a\r\n\r\n\r\nb\r\n", "\r\n"},
      // 東 (0x96 0x7C) and 乙 in UTF-8; a GBK file with CR LF; an emoji in its four-byte form.
      {"UTF-8 and GBK files", "\xE6\x9D\xB1|\n\xE4\xB9\x99\n", "\x96\x7C\r\n\x94\x39\xFC\x36!\r\n",
       "\x96\x7C|\r\n\xD2\xD2\r\n", "\x96\x7C\r\n\x94\x39\xFC\x36!\r\n"},
      {"byte-order mark", "\xEF\xBB\xBF\xE4\xB9\x99\r\nb", "", "\xD2\xD2\r\nb", ""},
      {"lone CR stays in the name", "a\rb\nc", "", "a\rb\r\nc", ""},
      {"only the CR right before LF ends a line", "a\r\r\nb\r", "\r\n\n", "a\r\r\nb\r", "\r\n\r\n"},
      // Bytes that begin no character are kept as read, as the window keeps
      // them; a lead byte without its trail byte never takes the line end.
      {"broken GBK", "a\xD7\r\nb\xFF\n\x80\x81\x30\n", "\x84\x31\x82\x36\xA2\xE3\n",
       "a\xD7\r\nb\xFF\r\n\x80\x81\x30\r\n", "\x84\x31\x82\x36\xA2\xE3\r\n"},
  };
  TempFolder dir;
  for (const Input& in : inputs) {
    SCOPED_TRACE(in.name);
    WriteBytes(dir.path() / "first", in.firstFile);
    WriteBytes(dir.path() / "second", in.secondFile);
    MatchSheet sheet;
    sheet.firstClan = "Yarrox";
    sheet.secondClan = "\xF0\xD8\xD3\xF0\xBC\xD2\xD7\xE5";  // 鹭羽家族
    sheet.motto = "m";
    sheet.rules = "r";
    sheet.venue = "v";
    sheet.organizer = "o";
    sheet.password = "p";
    sheet.time = "t";
    sheet.firstRoster = in.firstBox;
    sheet.secondRoster = in.secondBox;
    const Outcome run = StartWith({"--gbk",
                                   "--first-clan",
                                   "Yarrox",
                                   "--second-clan",
                                   "\xE9\xB9\xAD\xE7\xBE\xBD\xE5\xAE\xB6\xE6\x97\x8F",
                                   "--motto",
                                   "m",
                                   "--rules",
                                   "r",
                                   "--venue",
                                   "v",
                                   "--organizer",
                                   "o",
                                   "--password",
                                   "p",
                                   "--time",
                                   "t",
                                   "--first",
                                   (dir.path() / "first").string(),
                                   "--second",
                                   (dir.path() / "second").string()});
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, ComposeMatchSheet(sheet).text());
  }
}

// Standard input is read as bytes: on Windows, a C runtime in text mode
// would take CR LF for LF and stop at the byte 0x1A.
TEST(SheetToolTest, StandardInputIsReadAsBytes) {
  TempFolder dir;
  WriteBytes(dir.path() / "first",
             "a\x1A"
             "b\r\nc\rd\r\n\x1A\xD7\xDA\r\n");
  Invocation call;
  call.args = {"--gbk", "--settings", Data("seeded_settings.ini"), "--time", "t", "--first",
               "-",     "--second",   kNullDevice.string()};
  call.input = dir.path() / "first";
  const Outcome run = Start(call);
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_NE(run.out.find("\r\n1\xA1\xA2"
                         "a\x1A"
                         "b []VS[] \r\n2\xA1\xA2"
                         "c\rd []VS[] \r\n"
                         "3\xA1\xA2\x1A\xD7\xDA []VS[] \r\n"),
            std::string::npos)
      << run.out;
}

// A settings file's bytes go out with --gbk as the window composes them: the
// window gives back what it read (tests/ui/test_mainwindow.cpp), so the
// sheet it composes from the same file is the one expected here.
TEST(SheetToolTest, GbkOutputCarriesTheBytesAsRead) {
  const std::string stateHeader = "[\xC8\xFC\xCA\xC2\xCB\xB5\xC3\xF7]\r\n";  // [赛事说明]
  const std::string keys[] = {"\xD7\xDA\xD6\xBC",
                              "\xB9\xE6\xD4\xF2",
                              "\xB5\xD8\xB5\xE3",
                              "\xC3\xDC\xC2\xEB",
                              "\xD7\xE9\xD6\xAF\xD5\xDF",
                              "\xBC\xD2\xD7\xE5"
                              "1",
                              "\xBC\xD2\xD7\xE5"
                              "2",
                              "\xBC\xD7\xB7\xBD\xB3\xC9\xD4\xB1",
                              "\xD2\xD2\xB7\xBD\xB3\xC9\xD4\xB1"};
  TempFolder dir;
  for (const test::KeptBytes& kept : test::KeptByteSequences()) {
    SCOPED_TRACE(kept.name);
    const std::string& f = kept.bytes;
    const std::string b = kept.member ? f : f + ".";
    std::string content = stateHeader;
    for (int i = 0; i < 7; ++i) content += keys[i] + "=" + f + "\r\n";
    content += keys[7] + "=" + b + "|x|\r\n" + keys[8] + "=y|" + b + "|\r\n";
    WriteBytes(dir.settings(), content);
    MatchSheet sheet;
    sheet.motto = sheet.rules = sheet.venue = sheet.password = sheet.organizer = f;
    sheet.firstClan = sheet.secondClan = f;
    sheet.time = "t";
    sheet.firstRoster = b + "\r\nx\r\n";
    sheet.secondRoster = "y\r\n" + b + "\r\n";
    // Rosters from the file, and the same rosters as GBK roster files.
    WriteBytes(dir.path() / "first", b + "\nx\n");
    WriteBytes(dir.path() / "second", "y\r\n" + b + "\r\n");
    for (const std::vector<std::string>& rosters :
         {std::vector<std::string>{},
          std::vector<std::string>{"--first", (dir.path() / "first").string(), "--second",
                                   (dir.path() / "second").string()}}) {
      std::vector<std::string> args = {"--gbk", "--settings", dir.settings().string(), "--time",
                                       "t"};
      args.insert(args.end(), rosters.begin(), rosters.end());
      const Outcome run = StartWith(args);
      EXPECT_EQ(run.exit, 0) << run.err;
      EXPECT_EQ(run.out, ComposeMatchSheet(sheet).text());
    }
  }
}

// Unicode output: a byte that is no character is U+FFFD, one for each byte;
// the earlier forms and both euro codes show as their characters.
TEST(SheetToolTest, Utf8OutputShowsEveryByte) {
  TempFolder dir;
  WriteBytes(dir.path() / "first", "\x80\xFF\n\xD7\r\n\x84\x31\x82\x36\xA2\xE3\n");
  const Outcome run = StartWith({"--settings", Data("seeded_settings.ini"), "--first",
                                 (dir.path() / "first").string(), "--motto", "m\xE2\x82\xAC"});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_NE(run.out.find("m\xE2\x82\xAC\n"), std::string::npos) << run.out;
  for (const char* line : {"1\xE3\x80\x81\xE2\x82\xAC\xEF\xBF\xBD []VS[] ",     // 1、€�
                           "2\xE3\x80\x81\xEF\xBF\xBD []VS[] ",                 // 2、�
                           "3\xE3\x80\x81\xEF\xB8\x90\xE2\x82\xAC []VS[] "}) {  // 3、︐€
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
}

// Any character typed on the command line or held by a UTF-8 roster file is
// taken as the window takes it typed: the private-use characters code page
// 936 gives codes to, the euro sign, characters beyond GBK.
TEST(SheetToolTest, EveryCharacterIsTakenAsTyped) {
  TempFolder dir;
  WriteBytes(dir.path() / "first", "\xEE\x9E\x8D\n\xE2\x82\xAC\xF0\xA0\x82\x87\n");  // U+E78D, €𠂇
  const Outcome run = StartWith(
      {"--gbk", "--settings", Data("seeded_settings.ini"), "--time", "t", "--motto", "\xEE\xA0\x96",
       "--first", (dir.path() / "first").string(), "--second", kNullDevice.string()});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_NE(run.out.find("\xA1\xBE\xD7\xDA\xD6\xBC\xA1\xBF\xFE\x51\r\n"),
            std::string::npos);  // 【宗旨】
  EXPECT_NE(run.out.find("1\xA1\xA2\xA6\xD9 []VS[] \r\n2\xA1\xA2\x80\x95\x32\x90\x31 []VS[] \r\n"),
            std::string::npos);
}

TEST(SheetToolTest, TimeDefaultsToNow) {
  auto stamp = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    ::localtime_s(&local, &now);
#else
    ::localtime_r(&now, &local);
#endif
    return TimeStampText(LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                   local.tm_hour, local.tm_min});
  };
  const std::string before = stamp();
  const Outcome run = StartWith({"--settings", Data("seeded_settings.ini"), "--gbk"});
  const std::string after = stamp();
  ASSERT_EQ(run.exit, 0) << run.err;
  const std::string label = "\xA1\xBE\xCA\xB1\xBC\xE4\xA1\xBF";  // 【时间】
  const std::size_t at = run.out.find(label) + label.size();
  const std::string line = run.out.substr(at, run.out.find("\r\n", at) - at);
  EXPECT_TRUE(line == before || line == after) << line;
}

// --- the settings file the program uses, found by the program's rule, only read ---

// Every file and folder below `dir`, with each file's bytes.
std::set<std::pair<std::string, std::string>> Tree(const fs::path& dir) {
  std::set<std::pair<std::string, std::string>> tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    tree.emplace(entry.path().string(), entry.is_regular_file() ? ReadBytes(entry.path()) : "");
  return tree;
}

#ifdef _WIN32
// A path as the tool's messages show it.
std::string Utf8Path(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return {utf8.begin(), utf8.end()};
}

// Without a user's folder to go to, the file beside the program is the one;
// an elevated start under Program Files reads %APPDATA%\Vormaline's, or,
// before the program's first start there, the administrator's where it is.
TEST(SheetToolTest, ReadsTheFileTheProgramUsesAndCreatesNothing) {
  struct Case {
    const char* name;
    bool programFiles;
    bool administratorsFile;
    bool usersFile;
    const char* expected;  // null: missing
  };
  const Case cases[] = {
      {"the file beside the program", false, true, false, "seeded"},
      {"no file beside the program", false, false, false, nullptr},
      {"under Program Files: the user's file", true, true, true, "tricky"},
      {"under Program Files before the first start: the administrator's", true, true, false,
       "seeded"},
  };
  const std::string seeded = Fixture("seeded_sheet.utf8.txt");
  const TrickyState state;
  const std::string tricky = Lines(Fixture("tricky_names_sheet.utf8.txt"), 12) + Lines(seeded, -12);
  wchar_t programFiles[MAX_PATH];
  ASSERT_GT(::GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder appData;
    // A portable copy lives outside the temporary folder, where the program
    // would keep its file in %APPDATA% instead (a copy run from inside a zip).
    const fs::path folder = (c.programFiles ? fs::path(programFiles) : fs::current_path()) /
                            ("vormaline-sheet-test-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(folder);
    fs::copy_file(kTool, folder / kTool.filename());
    const fs::path beside = folder / fs::path(u8"配置文件.ini");
    if (c.administratorsFile) WriteBytes(beside, Fixture("seeded_settings.ini"));
    const fs::path usersFile = appData.path() / "Vormaline" / fs::path(u8"配置文件.ini");
    if (c.usersFile) {
      fs::create_directories(usersFile.parent_path());
      fs::copy_file(state.file(), usersFile);
    }
    ::SetEnvironmentVariableW(L"APPDATA", appData.path().c_str());
    const auto before = std::make_pair(Tree(folder), Tree(appData.path()));
    Invocation call;
    call.program = folder / kTool.filename();
    call.args = {"--time", c.usersFile ? "t" : kSeededTime};
    const Outcome run = Start(call);
    if (c.expected) {
      EXPECT_EQ(run.exit, 0) << run.err;
      EXPECT_EQ(run.out, std::string_view(c.expected) == "tricky" ? tricky : seeded);
    } else {
      EXPECT_EQ(run.exit, 1);
      EXPECT_NE(run.err.find("'" + Utf8Path(beside) + "' does not exist"), std::string::npos)
          << run.err;
    }
    EXPECT_EQ(std::make_pair(Tree(folder), Tree(appData.path())), before);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
}
#else
enum class Xdg { kSet, kUnset, kRelative };
enum class Reads { kAdministrators, kUsers, kMissingBeside, kMissingUsers };

struct PlaceCase {
  const char* name;
  bool programFolderWritable;
  bool administratorsFile;  // beside the program
  bool usersFile;           // in the user's configuration folder
  Xdg xdg;
  Reads reads;
  bool othersMayWrite;  // the administrator's file
};

// The tool runs as an ordinary user: root may write into any folder, so for
// root the program's folder would always win.
TEST(SheetToolTest, ReadsTheFileTheProgramUsesAndCreatesNothing) {
  const std::vector<PlaceCase> cases = {
      {"writable program folder: the file beside it", true, true, true, Xdg::kSet,
       Reads::kAdministrators, true},
      {"writable program folder without a file", true, false, true, Xdg::kSet,
       Reads::kMissingBeside, true},
      // The program would not replace a file this user may not write.
      {"writable program folder, another user's file: the user's file", true, true, true, Xdg::kSet,
       Reads::kUsers, false},
      {"read-only program folder: the user's file", false, true, true, Xdg::kSet, Reads::kUsers,
       false},
      {"before the first start the administrator's file, where it is", false, true, false,
       Xdg::kSet, Reads::kAdministrators, false},
      {"read-only program folder, no file anywhere", false, false, false, Xdg::kSet,
       Reads::kMissingUsers, false},
      {"no XDG_CONFIG_HOME: ~/.config", false, true, true, Xdg::kUnset, Reads::kUsers, false},
      {"no XDG_CONFIG_HOME and no file", false, false, false, Xdg::kUnset, Reads::kMissingUsers,
       false},
      {"a relative XDG_CONFIG_HOME is ignored", false, true, true, Xdg::kRelative, Reads::kUsers,
       false},
  };
  const std::string seeded = Fixture("seeded_sheet.utf8.txt");
  const TrickyState state;
  const std::string tricky = Lines(Fixture("tricky_names_sheet.utf8.txt"), 12) + Lines(seeded, -12);
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder program, home;
    ::chmod(home.path().c_str(), 0755);
    const fs::path tool = program.path() / "vormaline-sheet";
    fs::copy_file(kTool, tool);
    ::chmod(tool.c_str(), 0755);
    if (c.administratorsFile) {
      WriteBytes(program.settings(), Fixture("seeded_settings.ini"));
      ::chmod(program.settings().c_str(), c.othersMayWrite ? 0666 : 0644);
    }
    Invocation call;
    call.program = tool;
    // The times of the two fixture sheets.
    call.args = {"--time", c.reads == Reads::kUsers ? "t" : kSeededTime};
    call.unprivileged = true;
    call.env = {"HOME=" + home.path().string()};
    fs::path config = home.path() / ".config";
    if (c.xdg == Xdg::kSet) {
      config = home.path() / "xdg";
      call.env.push_back("XDG_CONFIG_HOME=" + config.string());
    } else if (c.xdg == Xdg::kRelative) {
      call.env.push_back("XDG_CONFIG_HOME=xdg");
    } else {
      call.unset = {"XDG_CONFIG_HOME"};
    }
    const fs::path usersFile = config / "vormaline" / program.settings().filename();
    fs::create_directories(home.path() / "xdg");  // also where a relative value would lead
    fs::create_directories(usersFile.parent_path());
    for (const fs::path& dir : {home.path() / "xdg", config, usersFile.parent_path()})
      ::chmod(dir.c_str(), 0755);
    if (c.usersFile) {
      fs::copy_file(state.file(), usersFile);
      ::chmod(usersFile.c_str(), 0644);
    }
    ::chmod(program.path().c_str(), c.programFolderWritable ? 0777 : 0555);
    const auto before = std::make_pair(Tree(program.path()), Tree(home.path()));

    const Outcome run = Start(call);
    switch (c.reads) {
      case Reads::kAdministrators:
      case Reads::kUsers:
        EXPECT_EQ(run.exit, 0) << run.err;
        EXPECT_EQ(run.out, c.reads == Reads::kUsers ? tricky : seeded);
        break;
      case Reads::kMissingBeside:
      case Reads::kMissingUsers: {
        const fs::path named = c.reads == Reads::kMissingUsers ? usersFile : program.settings();
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("'" + named.string() + "' does not exist"), std::string::npos)
            << run.err;
      }
    }
    EXPECT_EQ(std::make_pair(Tree(program.path()), Tree(home.path())), before);
    ::chmod(program.path().c_str(), 0755);
  }
}
#endif

// --- errors: a clear message naming the culprit, nothing on standard output ---

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  int exit;
  std::string message;  // part of what standard error says
};

TEST(SheetToolTest, ErrorsSayWhatIsWrongWithTheirExitCode) {
  TempFolder dir;
  const std::string seeded = Data("seeded_settings.ini");
  const std::vector<ErrorCase> cases = {
      {"unknown option", {"--colour", "red"}, 2, "unknown option '--colour'"},
      {"stray argument", {"--settings", seeded, "extra"}, 2, "unexpected argument 'extra'"},
      {"missing value", {"--settings", seeded, "--motto"}, 2, "'--motto' needs a value"},
      {"unknown section", {"--settings", seeded, "--section", "x"}, 2, "unknown section 'x'"},
      {"missing roster file",
       {"--settings", seeded, "--first", "no-such-roster.txt"},
       2,
       "'no-such-roster.txt': No such file or directory"},
      // 名单한.txt: the name as given, with a character outside GBK.
      {"missing roster file named in Chinese and Korean",
       {"--settings", seeded, "--second", "\xE5\x90\x8D\xE5\x8D\x95\xED\x95\x9C.txt"},
       2,
       "'\xE5\x90\x8D\xE5\x8D\x95\xED\x95\x9C.txt': No such file or directory"},
      {"roster is a folder",
       {"--settings", seeded, "--second", dir.path().string()},
       2,
       "Is a directory"},
      {"both rosters on standard input", {"--first", "-", "--second", "-"}, 2, "standard input"},
#ifndef _WIN32  // Windows' command line is UTF-16: every argument is text.
      {"argument not UTF-8", {"--settings", seeded, "--organizer", "\xB0\xA1"}, 2, "not UTF-8"},
#endif
      {"missing settings file",
       {"--settings", (dir.path() / "none.ini").string()},
       1,
       "'" + (dir.path() / "none.ini").string() + "' does not exist"},
      {"settings file is a folder", {"--settings", dir.path().string()}, 1, "Is a directory"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = StartWith(c.args);
    EXPECT_EQ(run.exit, c.exit);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

#ifdef _WIN32
// A file another program holds open without sharing it cannot be read.
TEST(SheetToolTest, UnreadableSettingsFileFails) {
  TempFolder dir;
  const fs::path settings = dir.path() / "locked.ini";
  WriteBytes(settings, Fixture("seeded_settings.ini"));
  HANDLE locked =
      ::CreateFileW(settings.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  const Outcome run = StartWith({"--settings", settings.string()});
  ::CloseHandle(locked);
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("'" + settings.string() + "': Permission denied"), std::string::npos)
      << run.err;
}

// Standard output that cannot be written: a file opened for reading only.
TEST(SheetToolTest, FailedOutputIsNoSuccess) {
  TempFolder dir;
  WriteBytes(dir.path() / "out", "");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readOnly = ::CreateFileW((dir.path() / "out").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  for (const char* encoding : {"--gbk", "--time"}) {
    SCOPED_TRACE(encoding);
    Invocation call;
    call.args = {"--settings", Data("seeded_settings.ini"), encoding, "t"};
    if (std::string_view(encoding) == "--gbk") call.args.pop_back();
    call.outputHandle = readOnly;
    const Outcome run = Start(call);
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.err.find("cannot write the sheet"), std::string::npos) << run.err;
  }
  ::CloseHandle(readOnly);
}
#else
// Root reads every file, so the refusal is shown as an ordinary user.
TEST(SheetToolTest, UnreadableSettingsFileFails) {
  TempFolder dir;
  ::chmod(dir.path().c_str(), 0755);
  const fs::path program = dir.path() / "vormaline-sheet";
  fs::copy_file(kTool, program);
  const fs::path settings = dir.path() / "locked.ini";
  WriteBytes(settings, Fixture("seeded_settings.ini"));
  ::chmod(settings.c_str(), 0);
  Invocation call;
  call.program = program;
  call.args = {"--settings", settings.string()};
  call.unprivileged = true;
  const Outcome run = Start(call);
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("'" + settings.string() + "': Permission denied"), std::string::npos)
      << run.err;
}

TEST(SheetToolTest, FailedOutputIsNoSuccess) {
  Invocation call;
  call.args = {"--settings", Data("seeded_settings.ini")};
  call.output = "/dev/full";
  const Outcome run = Start(call);
  EXPECT_EQ(run.exit, 1);
  EXPECT_NE(run.err.find("cannot write the sheet: No space left on device"), std::string::npos)
      << run.err;
}
#endif

TEST(SheetToolTest, HelpAndVersion) {
  const Outcome help = StartWith({"--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: vormaline-sheet [OPTION]...\n")) << help.out;
  EXPECT_NE(help.out.find("--gbk"), std::string::npos);
  const Outcome version = StartWith({"--version"});
  EXPECT_EQ(version.exit, 0);
  EXPECT_EQ(version.out, "vormaline-sheet " VORMALINE_VERSION "\n");
}

}  // namespace
}  // namespace vormaline
