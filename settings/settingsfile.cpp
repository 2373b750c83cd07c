#include "settings/settingsfile.h"

#include <utility>
#include <vector>

#include "settings/platformfile.h"
#include "settings/profiletext.h"

namespace vormaline {
namespace {

constexpr std::string_view kRosterMark = "|";

// The edit of a whole file by a sequence of items, each by the in-place rules
// of a single write, so the bytes are those of the writes one after another.
// Each run of items of one section is applied in one pass; the last one
// writes straight into the new content.
platform::Rewrite ApplyItems(std::span<const SettingsFile::Item> items) {
  return [items](std::string_view current, std::string& updated, bool& changed) {
    std::string between[2];
    int next = 0;
    std::string_view content = current;
    std::vector<profile::ItemValue> run;
    for (size_t begin = 0; begin < items.size();) {
      size_t end = begin;
      run.clear();
      for (; end < items.size() && items[end].section == items[begin].section; ++end) {
        const SettingsFile::Item& item = items[end];
        run.push_back({item.key, item.value, item.roster, item.roster ? kRosterMark : ""});
      }
      std::string& out = end == items.size() ? updated : between[next];
      bool runChanged = false;
      if (std::error_code ec =
              profile::WriteValues(content, items[begin].section, run, out, runChanged))
        return ec;
      if (runChanged) {
        content = out;
        changed = true;
        next ^= 1;
      } else if (end == items.size() && changed) {
        updated = std::move(between[next ^ 1]);
      }
      begin = end;
    }
    return std::error_code{};
  };
}

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

bool SettingsFile::Exists() const { return platform::EntryExists(path_); }

bool SettingsFile::ReadOnly() const { return platform::IsReadOnly(path_); }

bool SettingsFile::MayChangePermissions() const { return platform::MayChangePermissions(path_); }

std::filesystem::path SettingsFile::LinkTarget() const { return platform::LinkTarget(path_); }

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
  return profile::JoinedValue({{}, {}, &roster, kRosterMark});
}

Roster SettingsFile::DecodeRoster(std::string_view value) { return SplitText(value, "|"); }

}  // namespace vormaline
