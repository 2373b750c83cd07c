#include "settings/location.h"

#include <algorithm>
#include <cwctype>

#include "settings/platformfile.h"
#include "settings/settingskeys.h"

namespace vormaline {
namespace {

// A value usable as a base folder: set, not empty and absolute. The XDG rules
// say a relative XDG_CONFIG_HOME is to be ignored.
std::optional<std::filesystem::path> AbsoluteFolder(
    const std::optional<std::filesystem::path>& value) {
  if (!value || value->empty() || !value->is_absolute()) return std::nullopt;
  return value;
}

std::optional<std::filesystem::path> AbsoluteFolder(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return AbsoluteFolder(std::optional<std::filesystem::path>(*value));
}

std::optional<std::filesystem::path> UserFolder(const SettingsEnvironment& env) {
  if (const auto appData = AbsoluteFolder(env.appData)) return *appData / kAppDataFolderName;
  if (const auto xdg = AbsoluteFolder(env.xdgConfigHome)) return *xdg / kUserFolderName;
  if (const auto home = AbsoluteFolder(env.home)) return *home / ".config" / kUserFolderName;
  if (const auto account = AbsoluteFolder(std::optional(env.accountHome)))
    return *account / ".config" / kUserFolderName;
  return std::nullopt;
}

// Whether two names of a path are the same entry: Windows ignores case.
bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
#ifdef _WIN32
  const std::wstring& x = a.native();
  const std::wstring& y = b.native();
  return x.size() == y.size() &&
         std::equal(x.begin(), x.end(), y.begin(),
                    [](wchar_t c, wchar_t d) { return std::towlower(c) == std::towlower(d); });
#else
  return a == b;
#endif
}

// Whether `dir` is `folder` or lies below it.
bool Inside(const std::filesystem::path& dir, const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  const std::filesystem::path d = dir.lexically_normal();
  const std::filesystem::path f = folder.lexically_normal();
  auto at = d.begin();
  for (const std::filesystem::path& name : f) {
    if (name.empty()) continue;  // after a trailing separator
    if (at == d.end() || !SameName(*at, name)) return false;
    ++at;
  }
  return true;
}

// The file's name in UTF-8, which the path takes as such on every system.
std::filesystem::path FileName() {
  const std::string_view name = settingskeys::kFileName;
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace

SettingsEnvironment SettingsEnvironment::FromProcess() {
  SettingsEnvironment env;
  env.privileged = platform::RunsPrivileged();
  env.temporaryFolder = platform::TemporaryFolder();
#ifdef _WIN32
  env.appData = platform::EnvironmentPath("APPDATA");
#else
  if (const auto xdg = platform::EnvironmentPath("XDG_CONFIG_HOME")) env.xdgConfigHome = *xdg;
  if (const auto home = platform::EnvironmentPath("HOME")) env.home = *home;
  // The user database only when the variables lead nowhere: asking it may go
  // over the network, at every start.
  if (!AbsoluteFolder(env.xdgConfigHome) && !AbsoluteFolder(env.home))
    env.accountHome = platform::AccountHomeFolder();
#endif
  return env;
}

SettingsPlace ChooseSettingsPlace(const std::filesystem::path& programDir,
                                  const SettingsEnvironment& env) {
  const std::filesystem::path beside = programDir / FileName();
  const std::optional<std::filesystem::path> folder = UserFolder(env);
  if (!folder) return {beside, {}, true};
  const bool shared = env.privileged && platform::OthersMayRunFrom(programDir);
  const bool passing = Inside(programDir, env.temporaryFolder);
  if (!shared && !passing && platform::MayKeepFileAt(beside)) return {beside, {}, true};

  SettingsPlace place;
  place.file = *folder / FileName();
  std::error_code ec;
  if (std::filesystem::is_regular_file(beside, ec)) place.seed = beside;
  return place;
}

std::error_code PrepareSettingsPlace(const SettingsPlace& place) {
  if (place.besideProgram || place.file.empty()) return {};
  if (std::error_code ec = platform::CreatePrivateDirectories(place.file.parent_path())) return ec;
  if (place.seed.empty() || platform::EntryExists(place.file)) return {};

  std::string seed;
  if (std::error_code ec = platform::ReadWholeFile(place.seed, seed)) return ec;
  const std::error_code ec =
      platform::ReplaceFile(place.file, platform::IfExists::kKeep,
                            [&seed](std::string_view, std::string& updated, bool& changed) {
                              updated = seed;
                              changed = true;
                              return std::error_code{};
                            });
  // Another copy starting at the same moment copied it first.
  return ec == std::errc::file_exists ? std::error_code{} : ec;
}

}  // namespace vormaline
