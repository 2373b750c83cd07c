#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "sheet/splittext.h"

namespace vormaline {

// The settings file: an INI-style profile in GBK with CR LF line ends.
// Holds no state and no open file: every call opens, reads or writes one item
// and closes again, so changes made from outside are seen at once.
class SettingsFile {
 public:
  explicit SettingsFile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }

  // True when an entry of that name exists, of any kind (a folder counts too).
  bool Exists() const;

  // The item's value, or the empty text when the file, section or key is
  // missing or cannot be read. Section and key are GBK bytes.
  std::string ReadItem(std::string_view section, std::string_view key) const;

  // Stores `value` under section/key, creating the file, section or key as
  // needed. Returns the system's reason when the write could not be done.
  std::error_code WriteItem(std::string_view section, std::string_view key, std::string_view value);

  // Stored form of a roster: every member followed by "|".
  static std::string EncodeRoster(const Roster& roster);
  static Roster DecodeRoster(std::string_view value);

 private:
  std::filesystem::path path_;
};

}  // namespace vormaline
