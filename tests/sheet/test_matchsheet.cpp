#include "sheet/matchsheet.h"
#include "sheet/pairinglines.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files.h"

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

// The first start's sheet: 498 bytes of header, then five pairings, the last
// two against nobody.
TEST(ComposeMatchSheetTest, SeededFiveAgainstThree) {
  const ComposedSheet sheet = ComposeMatchSheet(test::SeededSheet());
  const std::string expected = test::Fixture("seeded_sheet.txt");
  EXPECT_EQ(sheet.text(), expected);
  EXPECT_EQ(sheet.header, expected.substr(0, 498));
  ASSERT_EQ(sheet.lineCount(), 5u);
  EXPECT_EQ(sheet.line(0),
            "1\xA1\xA2\xBC\xD7\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1 []VS[] "
            "\xD2\xD2\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1\r\n");
  EXPECT_EQ(sheet.line(4), "5\xA1\xA2\xB0\xB4\xC5\xC5\xB1\xED\xCA\xD4\xCA\xD4\xBF\xB4 []VS[] \r\n");
}

// Trail bytes equal to "|", four-byte characters, blanks and an empty member
// pass into the sheet unchanged.
TEST(ComposeMatchSheetTest, TrickyNamesPassUnchanged) {
  EXPECT_EQ(ComposeMatchSheet(test::TrickyNamesSheet()).text(),
            test::Fixture("tricky_names_sheet.txt"));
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
                    // A trail byte "|" stays in its character; a lead byte without
                    // a trail byte stands alone and CR LF after it ends the name.
                    PairingCase{"TwoByteCharactersKeepTheirBytes", "\x96|\r\n", "\x96\r\n",
                                "1\xA1\xA2\x96| []VS[] \x96\r\n"},
                    // Long runs of two-byte characters before the CR, even and odd.
                    PairingCase{"LongRunsOfTwoByteCharacters",
                                "\xD7\xDA\xD7\xDA\xD7\xDA\xD7\xDA\xD7\xDA\r\n"
                                "abcdefgh\xD7\xDA\xD7\r\nb",
                                "\xD7\xDA\xD7\xDA\xD7\xDA\xD7\xDA\xD7\r\nb",
                                "1\xA1\xA2\xD7\xDA\xD7\xDA\xD7\xDA\xD7\xDA\xD7\xDA []VS[] "
                                "\xD7\xDA\xD7\xDA\xD7\xDA\xD7\xDA\xD7\r\n2\xA1\xA2"
                                "abcdefgh\xD7\xDA\xD7 []VS[] b\r\n3\xA1\xA2"
                                "b []VS[] \r\n"}),
    [](const testing::TestParamInfo<PairingCase>& info) { return info.param.name; });

TEST(ComposeMatchSheetTest, NumbersGrowWithoutPadding) {
  MatchSheet input;
  for (int i = 0; i < 1001; ++i) input.firstRoster += "m\r\n";
  const ComposedSheet sheet = ComposeMatchSheet(input);
  ASSERT_EQ(sheet.lineCount(), 1001u);
  for (const int number : {1, 9, 10, 12, 99, 100, 101, 999, 1000, 1001})
    EXPECT_EQ(sheet.line(static_cast<std::size_t>(number - 1)),
              std::to_string(number) + "\xA1\xA2m []VS[] \r\n");
}

// The line number is counted in a register up to eight digits and written
// out plainly beyond: every step across each length, from wherever it starts.
TEST(LineNumberTest, CountsAcrossEveryLength) {
  auto text = [](const pairing_detail::LineNumber& number) {
    char out[pairing_detail::LineNumber::kRoom];
    const char* end = number.Put(out);
    EXPECT_EQ(static_cast<std::size_t>(end - out), number.size());
    return std::string(static_cast<const char*>(out), end);
  };
  pairing_detail::LineNumber counted;
  for (std::uint64_t n = 1; n <= 200000; ++n, counted.Increment())
    ASSERT_EQ(text(counted), std::to_string(n) + "\xA1\xA2") << n;
  for (const std::uint64_t first :
       {std::uint64_t{9999990}, std::uint64_t{99999990}, std::uint64_t{12345678},
        std::uint64_t{999999990}, std::uint64_t{18446744073709551600u}}) {
    pairing_detail::LineNumber number(first);
    for (std::uint64_t n = first; n < first + 15; ++n, number.Increment())
      ASSERT_EQ(text(number), std::to_string(n) + "\xA1\xA2") << n;
  }
}

}  // namespace
}  // namespace vormaline
