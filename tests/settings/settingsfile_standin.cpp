// A plain SettingsFile for the Windows build while it has no file access of
// its own: the same format code, no lock and no atomic replacement, enough to
// hold the format against the system's profile functions.

#include <fstream>
#include <iterator>

#include "settings/profiletext.h"
#include "settings/settingsfile.h"

namespace vormaline {
namespace {

bool ReadAll(const std::filesystem::path& path, std::string& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

bool SettingsFile::Exists() const {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path_, ec));
}

std::string SettingsFile::ReadItem(std::string_view section, std::string_view key) const {
  std::string content;
  if (!ReadAll(path_, content)) return {};
  return profile::ReadValue(content, section, key);
}

std::error_code SettingsFile::WriteItem(std::string_view section, std::string_view key,
                                        std::string_view value) {
  std::string content;
  ReadAll(path_, content);
  const profile::Edit edit = profile::WriteValue(content, section, key, value);
  if (edit.error || !edit.changed) return edit.error;
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(edit.content.data(), static_cast<std::streamsize>(edit.content.size()));
  out.close();
  return out ? std::error_code() : std::make_error_code(std::errc::io_error);
}

bool SettingsFile::ReadOnly() const {
  std::error_code ec;
  const auto perms = std::filesystem::status(path_, ec).permissions();
  return !ec && (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

std::vector<std::string> SettingsFile::ReadItems(std::string_view section,
                                                 std::span<const std::string_view> keys) const {
  std::vector<std::string> values(keys.size());
  std::string content;
  if (!ReadAll(path_, content)) return values;
  for (size_t i = 0; i < keys.size(); ++i) values[i] = profile::ReadValue(content, section, keys[i]);
  return values;
}

std::error_code SettingsFile::WriteItems(std::span<const Item> items) {
  for (const Item& item : items) {
    if (std::error_code ec = WriteItem(item.section, item.key, item.value)) return ec;
  }
  return {};
}

std::error_code SettingsFile::CreateWithItems(std::span<const Item> items) {
  if (Exists()) return std::make_error_code(std::errc::file_exists);
  return WriteItems(items);
}

std::string SettingsFile::EncodeRoster(const Roster& roster) {
  std::string stored;
  for (const std::string& member : roster) stored.append(member).push_back('|');
  return stored;
}

Roster SettingsFile::DecodeRoster(std::string_view value) { return SplitText(value, "|"); }

}  // namespace vormaline
