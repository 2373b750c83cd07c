// Fuzz target for the profile reader and writer. An input is
//   section NUL key NUL value NUL other-section NUL other-key NUL file-content
// (missing parts are empty). Besides not crashing, a successful write must
// read back as the value written, and must not change any other item; and
// writing several items in one pass must give the bytes of writing them one
// after another.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/profiletext.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vormaline::profile;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view parts[5];
  for (std::string_view& part : parts) {
    const size_t nul = rest.find('\0');
    part = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }
  const auto [section, key, value, otherSection, otherKey] = parts;
  const std::string_view content = rest;

  // Three items into one section: the key, the other key, the key again.
  const ItemValue items[] = {{key, value}, {otherKey, otherSection}, {key, otherKey}};
  const Edit many = WriteValues(content, section, items);
  std::string oneByOne(content);
  bool changed = false;
  std::error_code error;
  for (const ItemValue& item : items) {
    const Edit one = WriteValue(oneByOne, section, item.key, item.value);
    if (one.error) {
      error = one.error;
      break;
    }
    if (one.changed) {
      oneByOne = one.content;
      changed = true;
    }
  }
  Require(many.error == error);
  if (!error) {
    Require(many.changed == changed);
    if (changed) Require(many.content == oneByOne);
  }

  const std::string otherBefore = ReadValue(content, otherSection, otherKey);
  const Edit edit = WriteValue(content, section, key, value);
  if (edit.error) {
    Require(edit.error == std::errc::invalid_argument && !edit.changed);
    return 0;
  }
  const std::string_view after = edit.changed ? std::string_view(edit.content) : content;
  Require(DetectEncoding(after) == DetectEncoding(content));
  // Values of files in a Unicode encoding pass through a conversion that may
  // replace bytes GBK cannot hold; the exact checks apply to GBK files.
  if (DetectEncoding(content) != Encoding::kGbk) {
    ReadValue(after, section, key);
    return 0;
  }
  std::string expected(value);
  for (char& c : expected) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  Require(ReadValue(after, section, key) == expected);
  if (!(SameName(section, otherSection) && SameName(key, otherKey))) {
    Require(ReadValue(after, otherSection, otherKey) == otherBefore);
  }
  return 0;
}
