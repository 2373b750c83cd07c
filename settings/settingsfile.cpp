#include "settings/settingsfile.h"

#include <utility>
#include <vector>

#include "settings/platformfile.h"
#include "settings/profiletext.h"

namespace vormaline {
namespace {

// The edit of a whole file by a sequence of items, each by the in-place rules
// of a single write, so the bytes are those of the writes one after another.
// Each run of items of one section is applied in one pass.
platform::Rewrite ApplyItems(std::span<const SettingsFile::Item> items) {
  return [items](std::string_view current, std::string& updated, bool& changed) {
    std::string content;
    std::vector<profile::ItemValue> run;
    for (size_t begin = 0; begin < items.size();) {
      size_t end = begin;
      run.clear();
      for (; end < items.size() && items[end].section == items[begin].section; ++end)
        run.push_back({items[end].key, items[end].value});
      profile::Edit edit =
          profile::WriteValues(changed ? content : current, items[begin].section, run);
      if (edit.error) return edit.error;
      if (edit.changed) {
        content = std::move(edit.content);
        changed = true;
      }
      begin = end;
    }
    if (changed) updated = std::move(content);
    return std::error_code{};
  };
}

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

bool SettingsFile::Exists() const { return platform::EntryExists(path_); }

bool SettingsFile::ReadOnly() const { return platform::IsReadOnly(path_); }

std::string SettingsFile::ReadItem(std::string_view section, std::string_view key) const {
  // No lock is needed: writers replace the file by rename, so a read sees
  // one whole version of it.
  std::string content;
  if (platform::ReadWholeFile(path_, content)) return {};
  return profile::ReadValue(content, section, key);
}

std::vector<std::string> SettingsFile::ReadItems(std::string_view section,
                                                 std::span<const std::string_view> keys) const {
  std::vector<std::string> values(keys.size());
  std::string content;
  if (platform::ReadWholeFile(path_, content)) return values;
  for (size_t i = 0; i < keys.size(); ++i)
    values[i] = profile::ReadValue(content, section, keys[i]);
  return values;
}

std::error_code SettingsFile::WriteItem(std::string_view section, std::string_view key,
                                        std::string_view value) {
  const Item item{section, key, value};
  return WriteItems(std::span(&item, 1));
}

std::error_code SettingsFile::WriteItems(std::span<const Item> items) {
  return platform::ReplaceFile(path_, platform::IfExists::kRewrite, ApplyItems(items));
}

std::error_code SettingsFile::CreateWithItems(std::span<const Item> items) {
  return platform::ReplaceFile(path_, platform::IfExists::kKeep, ApplyItems(items));
}

std::string SettingsFile::EncodeRoster(const Roster& roster) {
  size_t size = 0;
  for (const std::string& member : roster) size += member.size() + 1;
  std::string stored(size, '|');
  char* out = stored.data();
  // Names are short: a plain loop beats a library call per name.
  for (const std::string& member : roster) {
    for (const char c : member) *out++ = c;
    ++out;  // the "|" already there
  }
  return stored;
}

Roster SettingsFile::DecodeRoster(std::string_view value) { return SplitText(value, "|"); }

}  // namespace vormaline
