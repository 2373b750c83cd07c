#include "settings/location.h"

#include <cstdlib>

#include "settings/platformfile.h"
#include "settings/settingskeys.h"

namespace vormaline {
namespace {

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// A value usable as a base folder: set, not empty and absolute. The XDG rules
// say a relative XDG_CONFIG_HOME is to be ignored.
std::optional<std::filesystem::path> AbsoluteFolder(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

SettingsEnvironment SettingsEnvironment::FromProcess() {
  return {Variable("XDG_CONFIG_HOME"), Variable("HOME")};
}

SettingsPlace ChooseSettingsPlace(const std::filesystem::path& programDir,
                                  const SettingsEnvironment& env) {
  const std::filesystem::path beside = programDir / settingskeys::kFileName;
  std::optional<std::filesystem::path> base = AbsoluteFolder(env.xdgConfigHome);
  if (!base) {
    if (const auto home = AbsoluteFolder(env.home)) base = *home / ".config";
  }
  if (!base || platform::CanCreateFilesIn(programDir)) return {beside, {}, true};

  SettingsPlace place;
  place.file = *base / kUserFolderName / settingskeys::kFileName;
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
