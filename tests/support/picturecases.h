#pragma once

// What every front end's picture of the sheet must show, whatever face and
// painter draw it: the sheets whose banner box must close, the scale steps,
// and the words of the size-limit messages (GBK).

#include <string>

namespace vormaline::test {

// The banner's three lines (top, title, bottom) take this many grid cells each.
inline constexpr int kBannerLines = 3;
inline constexpr int kBannerCells = 44;

struct BannerCase {
  const char* name;
  const char* fixture;  // under tests/data/, GBK with CR LF
  int lines;            // lines of the sheet
  int columns;          // cells of its longest line
};

inline constexpr BannerCase kBannerCases[] = {
    {"SeededSheet", "seeded_sheet.txt", 17, 44},
    {"MixedClanNames", "tricky_names_sheet.txt", 16, 44},
};

// A picture is drawn at the screen's ratio, but at least at 2.
struct ScaleCase {
  const char* name;
  double screenRatio;
  double ratio;
};

inline constexpr ScaleCase kScaleCases[] = {
    {"PlainScreenDrawnAt2", 1, 2},
    {"FractionalScreenDrawnAt2", 1.25, 2},
    {"DenseScreenDrawnAt3", 3, 3},
};

// "（<lines> 行），无法生成图片": the too-long message's core.
inline std::string TooLongWords(int lines) {
  return "\xA3\xA8" + std::to_string(lines) +
         " \xD0\xD0\xA3\xA9\xA3\xAC\xCE\xDE\xB7\xA8\xC9\xFA\xB3\xC9\xCD\xBC\xC6\xAC";
}

// "占 <columns> 格），无法生成图片": the too-wide message's core.
inline std::string TooWideWords(int columns) {
  return "\xD5\xBC " + std::to_string(columns) +
         " \xB8\xF1\xA3\xA9\xA3\xAC\xCE\xDE\xB7\xA8\xC9\xFA\xB3\xC9\xCD\xBC\xC6\xAC";
}

}  // namespace vormaline::test
