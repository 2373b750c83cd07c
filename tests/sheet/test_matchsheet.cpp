#include "sheet/matchsheet.h"

#include <gtest/gtest.h>

#include <string>

namespace vormaline {
namespace {

// The fixed banner and rules, byte for byte.
const std::string kBoxTop =
    "\xA8q\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T"
    "\xA8T\xA8T\xA8T\xA8r\r\n";
const std::string kBoxName =
    "\xA8U\xA1\xFE\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xFE \xA3\xD6\xA3\xCF\xA3\xD2\xA3\xCD\xA3\xC1\xA3\xCC"
    "\xA3\xC9\xA3\xCE\xA3\xC5 \xA1\xFE\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xFE\xA8U\r\n";
const std::string kBoxBottom =
    "\xA8t\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T\xA8T"
    "\xA8T\xA8T\xA8T\xA8s\r\n";
const std::string kRule = "------------------------------------------\r\n";

// The first start's fields and rosters.
MatchSheet SeededSheet() {
  MatchSheet s;
  s.firstClan = "Yarrox";
  s.secondClan = "\xF0\xD8\xD3\xF0\xBC\xD2\xD7\xE5";  // 鹭羽家族
  s.motto =
      "\xD3\xD1\xD2\xEA\xB5\xDA\xD2\xBB,\xB1\xC8\xC8\xFC\xB5\xDA\xB6\xFE,\xC7\xD0\xB4\xE8"
      "\xBD\xBB\xC1\xF7\xCE\xAA\xD6\xF7";
  s.rules =
      "5\xBE\xD6"
      "3\xCA\xA4,\xBF\xAA\xC7\xF2\xB2\xBB\xBD\xF8,\xBE\xC8\xB8\xCB\xD7\xEE\xB6\xE0"
      "\xC8\xC3"
      "3\xB4\xCE";
  s.time =
      "2024\xC4\xEA"
      "3\xD4\xC2"
      "5\xC8\xD5 8\xB5\xE3"
      "7\xB7\xD6";
  s.venue =
      "\xCB\xB9\xC5\xB5\xBF\xCB"
      "3\xC7\xF8"
      "80\xB7\xBF\xBC\xE4,100\xD7\xC0\xCD\xF9\xCF\xC2\xD7\xF8";
  s.organizer = "\xCF\xAA\xB1\xDF\xD0\xA1\xCA\xAF";
  s.password = "5937";
  s.firstRoster =
      "\xBC\xD7\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1\r\n"
      "\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA\r\n"
      "\xD2\xBB\xD0\xD0\xD2\xBB\xB8\xF6\xC3\xFB\xD7\xD6\r\n"
      "\xD6\xA7\xB3\xD6\xB2\xBB\xB5\xC8\xCA\xFD\xC1\xBF\r\n"
      "\xB0\xB4\xC5\xC5\xB1\xED\xCA\xD4\xCA\xD4\xBF\xB4\r\n";
  s.secondRoster =
      "\xD2\xD2\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1\r\n"
      "\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA\r\n"
      "\xB0\xB4\xBB\xD8\xB3\xB5\xBB\xBB\xD0\xD0\xC5\xB6\r\n";
  return s;
}

TEST(ComposeMatchSheetTest, SeededFiveAgainstThree) {
  const ComposedSheet sheet = ComposeMatchSheet(SeededSheet());
  const std::string expectedHeader =
      kBoxTop + kBoxName + kBoxBottom +
      "  \xA1\xBCYarrox\xA1\xBD\xBC\xD2\xD7\xE5\xA1\xF1 VS \xA1\xF1\xBC\xD2\xD7\xE5\xA1\xBC\xF0\xD8"
      "\xD3\xF0\xBC\xD2\xD7\xE5\xA1\xBD \r\n" +
      kRule +
      "\xA1\xBE\xD7\xDA\xD6\xBC\xA1\xBF\xD3\xD1\xD2\xEA\xB5\xDA\xD2\xBB,"
      "\xB1\xC8\xC8\xFC\xB5\xDA\xB6"
      "\xFE,\xC7\xD0\xB4\xE8\xBD\xBB\xC1\xF7\xCE\xAA\xD6\xF7\r\n"
      "\xA1\xBE\xB9\xE6\xD4\xF2\xA1\xBF"
      "5\xBE\xD6"
      "3\xCA\xA4,\xBF\xAA\xC7\xF2\xB2\xBB\xBD\xF8,\xBE"
      "\xC8\xB8\xCB\xD7\xEE\xB6\xE0\xC8\xC3"
      "3\xB4\xCE\r\n"
      "\xA1\xBE\xCA\xB1\xBC\xE4\xA1\xBF"
      "2024\xC4\xEA"
      "3\xD4\xC2"
      "5\xC8\xD5 8\xB5\xE3"
      "7\xB7\xD6\r\n"
      "\xA1\xBE\xB5\xD8\xB5\xE3\xA1\xBF\xCB\xB9\xC5\xB5\xBF\xCB"
      "3\xC7\xF8"
      "80\xB7\xBF\xBC\xE4,100"
      "\xD7\xC0\xCD\xF9\xCF\xC2\xD7\xF8\r\n" +
      kRule +
      "\xA1\xBC\xD7\xE9\xD6\xAF\xD5\xDF\xA3\xBA\xCF\xAA\xB1\xDF\xD0\xA1\xCA\xAF\xA1\xBD\xA1\xBC\xCD"
      "\xB3"
      "\xD2\xBB\xC3\xDC\xC2\xEB\xA3\xBA"
      "5937\xA1\xBD\r\n" +
      kRule;
  EXPECT_EQ(sheet.header, expectedHeader);
  EXPECT_EQ(sheet.header.size(), 498u);

  const std::string expectedLines[] = {
      "1\xA1\xA2\xBC\xD7\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1 []VS[] "
      "\xD2\xD2\xB7\xBD\xBC\xD2\xD7"
      "\xE5\xB3\xC9\xD4\xB1\r\n",
      "2\xA1\xA2\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA []VS[] "
      "\xD0\xA1\xD0\xA1\xB5\xC4\xCC"
      "\xE1\xCA\xBE\xA3\xBA\r\n",
      "3\xA1\xA2\xD2\xBB\xD0\xD0\xD2\xBB\xB8\xF6\xC3\xFB\xD7\xD6 []VS[] "
      "\xB0\xB4\xBB\xD8\xB3\xB5\xBB"
      "\xBB\xD0\xD0\xC5\xB6\r\n",
      "4\xA1\xA2\xD6\xA7\xB3\xD6\xB2\xBB\xB5\xC8\xCA\xFD\xC1\xBF []VS[] \r\n",
      "5\xA1\xA2\xB0\xB4\xC5\xC5\xB1\xED\xCA\xD4\xCA\xD4\xBF\xB4 []VS[] \r\n",
  };
  ASSERT_EQ(sheet.lineCount(), 5u);
  std::string allLines;
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(sheet.line(i), expectedLines[i]) << "line " << i + 1;
    allLines += expectedLines[i];
  }
  EXPECT_EQ(sheet.lines, allLines);
  EXPECT_EQ(sheet.text(), expectedHeader + allLines);
}

TEST(ComposeMatchSheetTest, EmptyFieldsAndRostersGiveTheBareHeader) {
  const ComposedSheet sheet = ComposeMatchSheet(MatchSheet{});
  const std::string expected =
      kBoxTop + kBoxName + kBoxBottom +
      "  \xA1\xBC\xA1\xBD\xBC\xD2\xD7\xE5\xA1\xF1 VS \xA1\xF1\xBC\xD2\xD7\xE5\xA1\xBC\xA1\xBD "
      "\r\n" +
      kRule + "\xA1\xBE\xD7\xDA\xD6\xBC\xA1\xBF\r\n\xA1\xBE\xB9\xE6\xD4\xF2\xA1\xBF\r\n" +
      "\xA1\xBE\xCA\xB1\xBC\xE4\xA1\xBF\r\n\xA1\xBE\xB5\xD8\xB5\xE3\xA1\xBF\r\n" + kRule +
      "\xA1\xBC\xD7\xE9\xD6\xAF\xD5\xDF\xA3\xBA\xA1\xBD\xA1\xBC\xCD\xB3\xD2\xBB\xC3\xDC\xC2\xEB\xA3"
      "\xBA\xA1\xBD\r\n" +
      kRule;
  EXPECT_EQ(sheet.header, expected);
  EXPECT_EQ(sheet.header.size(), 367u);
  EXPECT_EQ(sheet.lineCount(), 0u);
  EXPECT_TRUE(sheet.lines.empty());
  EXPECT_EQ(kBoxTop.size(), 46u);  // 44 bytes and CR LF
  EXPECT_EQ(kBoxName.size(), 46u);
}

struct PairingCase {
  const char* name;
  std::string first;
  std::string second;
  std::string expectedLines;
};

class PairingLinesTest : public testing::TestWithParam<PairingCase> {};

TEST_P(PairingLinesTest, Lines) {
  MatchSheet input;
  input.firstRoster = GetParam().first;
  input.secondRoster = GetParam().second;
  EXPECT_EQ(ComposeMatchSheet(input).lines, GetParam().expectedLines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairingLinesTest,
    testing::Values(PairingCase{"FirstShorter", "a", "x\r\ny\r\nz",
                                "1\xA1\xA2"
                                "a []VS[] x\r\n2\xA1\xA2 []VS[] y\r\n3\xA1\xA2 []VS[] z\r\n"},
                    PairingCase{"FinalCrLfMakesNoDifference", "a\r\nb\r\n", "a\r\nb",
                                "1\xA1\xA2"
                                "a []VS[] a\r\n2\xA1\xA2"
                                "b []VS[] b\r\n"},
                    PairingCase{"EmptyLineKeepsItsPlace", "a\r\n\r\nc", "x\r\ny\r\nz",
                                "1\xA1\xA2"
                                "a []VS[] x\r\n2\xA1\xA2 []VS[] y\r\n3\xA1\xA2"
                                "c []VS[] z\r\n"},
                    PairingCase{"LoneCrLfIsOneEmptyMember", "\r\n", "", "1\xA1\xA2 []VS[] \r\n"},
                    PairingCase{"TrailingEmptyLineAddsAPairing", "a\r\n\r\n", "x",
                                "1\xA1\xA2"
                                "a []VS[] x\r\n2\xA1\xA2 []VS[] \r\n"},
                    PairingCase{"NamesPassUnchanged", " |a \r\nb\rc", "d\ne",
                                "1\xA1\xA2 |a  []VS[] d\ne\r\n2\xA1\xA2"
                                "b\rc []VS[] \r\n"},
                    // A lead byte takes the CR behind it, so that CR LF does not end the name.
                    PairingCase{"TwoByteCharactersKeepTheirBytes", "\x96|\r\n", "\x96\r\n",
                                "1\xA1\xA2\x96| []VS[] \x96\r\n\r\n"}),
    [](const testing::TestParamInfo<PairingCase>& info) { return info.param.name; });

TEST(ComposeMatchSheetTest, NumbersGrowWithoutPadding) {
  MatchSheet input;
  for (int i = 0; i < 12; ++i) input.firstRoster += "m\r\n";
  const ComposedSheet sheet = ComposeMatchSheet(input);
  ASSERT_EQ(sheet.lineCount(), 12u);
  EXPECT_EQ(sheet.line(0), "1\xA1\xA2m []VS[] \r\n");
  EXPECT_EQ(sheet.line(8), "9\xA1\xA2m []VS[] \r\n");
  EXPECT_EQ(sheet.line(9), "10\xA1\xA2m []VS[] \r\n");
  EXPECT_EQ(sheet.line(11), "12\xA1\xA2m []VS[] \r\n");
}

}  // namespace
}  // namespace vormaline
