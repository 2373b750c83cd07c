#pragma once

// Fakes of the picture entries' services for the Windows tests: each records
// what the program asked of it and touches nothing outside the process.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "win32/pictureservices.h"

namespace vormaline::fakes {

using win32::PictureClipboard;
using win32::SaveDialog;
using win32::SheetPicture;

class FakePictureClipboard : public PictureClipboard {
 public:
  void PutText(std::string_view gbk) override { texts.emplace_back(gbk); }
  void PutPicture(const SheetPicture& picture) override {
    sizes.emplace_back(picture.Width(), picture.Height());
  }
  std::vector<std::string> texts;
  std::vector<std::pair<int, int>> sizes;  // width and height of each picture
};

// Answers with `answer` (empty: cancelled) and keeps every proposal.
class FakeSaveDialog : public SaveDialog {
 public:
  std::filesystem::path AskSaveFile(HWND, std::string_view,
                                    const std::filesystem::path& proposed) override {
    asked.push_back(proposed);
    return answer;
  }
  std::filesystem::path answer;
  std::vector<std::filesystem::path> asked;
};

}  // namespace vormaline::fakes
