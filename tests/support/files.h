#pragma once

// Helpers for every test, Qt or not: a temporary folder, whole-file bytes, and
// the golden fixtures under tests/data/.

#include <filesystem>
#include <string>
#include <string_view>

#include "sheet/matchsheet.h"

namespace vormaline::test {

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The settings file's place inside the folder: 配置文件.ini, as beside the program.
  std::filesystem::path settings() const;

 private:
  std::filesystem::path path_;
};

// A file's whole contents; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// Replaces a file's contents.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// The bytes of a fixture under tests/data/, e.g. Fixture("seeded_sheet.txt").
// A missing fixture fails the test program at once.
std::string Fixture(std::string_view name);

// The golden fixtures and what they are made from:
// - seeded_settings.ini: the settings file a first start creates (16 items).
// - seeded_sheet.txt: the sheet of the seeded description and rosters, composed
//   at 2024年3月5日 8点7分 (SeededSheet()).
// - tricky_names_sheet.txt: the sheet of TrickyNamesSheet().
MatchSheet SeededSheet();

// Texts that trip up a careless byte handler, all valid GBK/GB18030 so that
// they also pass unchanged through the window's boxes: 亅 (whose second byte
// is "|"), a four-byte GB18030 emoji, an empty member, blanks around a name, a
// roster without a final CR LF and one shorter than the other, empty fields.
MatchSheet TrickyNamesSheet();

}  // namespace vormaline::test
