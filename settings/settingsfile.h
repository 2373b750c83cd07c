#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "sheet/splittext.h"

namespace vormaline {

// The settings file: an INI-style profile in GBK with CR LF line ends.
// Holds no state and no open file: every call reads or replaces the file and
// closes it again, so changes made from outside are seen at once.
class SettingsFile {
 public:
  // One item to write. Section, key and value are GBK bytes.
  struct Item {
    std::string_view section;
    std::string_view key;
    std::string_view value;
    // When set, the value is this roster's stored form (EncodeRoster), which
    // then goes straight into the file's new content without being built.
    const Roster* roster = nullptr;
  };

  explicit SettingsFile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }

  // True when an entry of that name exists, of any kind (a folder counts too).
  bool Exists() const;

  // True when the file exists and this user may not change it; a write that
  // would change it is then refused with permission_denied, and one that
  // would leave its bytes as they are succeeds, writing nothing.
  bool ReadOnly() const;

  // True when this user may give the file its write permission back (its
  // owner, or an administrator): only then may a message ask for that.
  bool MayChangePermissions() const;

  // The file that a symbolic link at the path names, which writes create or
  // replace; empty when the path is no link.
  std::filesystem::path LinkTarget() const;

  // The item's value, or the empty text when the file, section or key is
  // missing or cannot be read. Section and key are GBK bytes.
  std::string ReadItem(std::string_view section, std::string_view key) const;

  // The values of several keys of one section, in the order given, from one
  // reading of the file; each is the empty text where ReadItem would give it.
  std::vector<std::string> ReadItems(std::string_view section,
                                     std::span<const std::string_view> keys) const;

  // Stores `value` under section/key, creating the file, section or key as
  // needed. Returns the system's reason when the write could not be done.
  std::error_code WriteItem(std::string_view section, std::string_view key, std::string_view value);

  // Stores the items in order as one replacement of the file, under one lock:
  // the result is the file that writing them one by one would give, and
  // other writers see all of them or none. On any failure, including an item
  // the format cannot hold, nothing is written.
  std::error_code WriteItems(std::span<const Item> items);

  // Creates the file holding the items, complete in one step, unless an entry
  // of that name exists: that one is left alone and file_exists returned.
  std::error_code CreateWithItems(std::span<const Item> items);

  // Stored form of a roster: every member followed by "|".
  static std::string EncodeRoster(const Roster& roster);
  static Roster DecodeRoster(std::string_view value);

 private:
  std::filesystem::path path_;
};

}  // namespace vormaline
