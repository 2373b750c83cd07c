// The profile format on bytes: how a value is found, and how one item is
// written while every other byte of the file stays as it was.

#include "settings/profiletext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vormaline::profile {
namespace {

using namespace std::string_literals;

struct ReadCase {
  const char* name;
  std::string content;
  std::string section;
  std::string key;
  std::string expected;
};

class ReadRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRules, FindsTheValue) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(ReadValue(c.content, c.section, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Profile, ReadRules,
    ::testing::Values(
        ReadCase{"CrLf", "[s]\r\nk=v\r\n", "s", "k", "v"},
        ReadCase{"LfOnly", "[s]\nk=v\n", "s", "k", "v"},
        ReadCase{"LoneCr", "[s]\rk=v\r", "s", "k", "v"},
        ReadCase{"NoFinalLineEnd", "[s]\r\nk=v", "s", "k", "v"},
        ReadCase{"BlankLinesMeanNothing", "\r\n\n\r[s]\r\n\r\n\r\n\r\nk=v\r\n\r\n", "s", "k", "v"},
        ReadCase{"TrimsLineNameAndValue", " \t[ s ]\x1A\r\n\t k \x0B=\x0C v \x1A\r\n", "s", "k",
                 "v"},
        ReadCase{"HeaderRestIgnored", "[s] rest\r\nk=v\r\n", "s", "k", "v"},
        ReadCase{"HeaderRunsToLastBracket", "[a]b]\r\nk=v\r\n", "a]b", "k", "v"},
        ReadCase{"HeaderWithoutBracket", "[s\r\nk=v\r\n", "s", "k", "v"},
        ReadCase{"SplitAtFirstEquals", "[s]\r\nk = =a=b\r\n", "s", "k", "=a=b"},
        ReadCase{"LineWithoutEqualsIsAnEmptyItem", "[s]\r\nk\r\nk=v\r\n", "s", "k", ""},
        ReadCase{"SemicolonIsNotAComment", "[s]\r\n;k=v\r\n", "s", ";k", "v"},
        ReadCase{"HashIsNotAComment", "[s]\r\n#k=v\r\n", "s", "#k", "v"},
        ReadCase{"CommentLikeKeyIsNotTheKey", "[s]\r\n;k=v\r\n", "s", "k", ""},
        ReadCase{"LinesBeforeFirstHeaderBelongNowhere", "k=v\r\n[s]\r\n", "s", "k", ""},
        ReadCase{"OtherSectionsKeyNotSeen", "[s]\r\nk=v\r\n[t]\r\n", "t", "k", ""},
        ReadCase{"AsciiCaseFolded", "[SeCt]\r\nKEY=v\r\n", "sect", "key", "v"},
        ReadCase{"TrailByteNotFolded", "[\x81\x61]\r\nk=v\r\n", "\x81\x41", "k", ""},
        ReadCase{"TrailByteMatchesItself", "[\x81\x61]\r\nk=v\r\n", "\x81\x61", "k", "v"},
        ReadCase{"TrailByteIsNoBracket", "[a\x81]\r\nk=v\r\n", "a\x81]", "k", "v"},
        ReadCase{"TrailByteIsNoBracketEither", "[a\x81]\r\nk=v\r\n", "a\x81", "k", ""},
        ReadCase{"TrailByteIsNoEquals", "[s]\r\n\x81=k=v\r\n", "s", "\x81=k", "v"},
        ReadCase{"FirstSectionWins", "[s]\r\na=1\r\n[t]\r\n[S]\r\na=2\r\nb=3\r\n", "s", "a", "1"},
        ReadCase{"LaterSameSectionUnseen", "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=3\r\n", "s", "b", ""},
        ReadCase{"FirstKeyWins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
        ReadCase{"DoubleQuotesStripped", "[s]\r\nk=\"v\"\r\n", "s", "k", "v"},
        ReadCase{"ApostrophesStripped", "[s]\r\nk='v'\r\n", "s", "k", "v"},
        ReadCase{"QuotesAfterTrimming", "[s]\r\nk= \" v \" \r\n", "s", "k", " v "},
        ReadCase{"OnlyOnePairStripped", "[s]\r\nk=''v''\r\n", "s", "k", "'v'"},
        ReadCase{"MixedQuotesKept", "[s]\r\nk=\"v'\r\n", "s", "k", "\"v'"},
        ReadCase{"LoneQuoteKept", "[s]\r\nk=\"\r\n", "s", "k", "\""},
        ReadCase{"EmptyQuotes", "[s]\r\nk=\"\"\r\n", "s", "k", ""},
        ReadCase{"LeadByteAtLineEnd", "[s]\r\nk=a\x81\r\nm=v\r\n", "s", "k", "a\x81"},
        ReadCase{"LineAfterLeadByteAtLineEnd", "[s]\r\nk=a\x81\r\nm=v\r\n", "s", "m", "v"},
        ReadCase{"PipeTrailByteKept", "[s]\r\nk=\xB5\x7C|\r\n", "s", "k", "\xB5\x7C|"},
        ReadCase{"EmptyFile", "", "s", "k", ""},
        ReadCase{"BinaryGarbage", "\0\xFF[\x80\0=\r\x81"s, "s", "k", ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

struct WriteCase {
  const char* name;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
};

class WriteInPlace : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteInPlace, ChangesOnlyTheItemsLine) {
  const WriteCase& c = GetParam();
  const Edit edit = WriteValue(c.before, c.section, c.key, c.value);
  ASSERT_FALSE(edit.error) << edit.error.message();
  ASSERT_TRUE(edit.changed);
  EXPECT_EQ(edit.content, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Profile, WriteInPlace,
    ::testing::Values(
        WriteCase{"NewFile", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        WriteCase{"ReplaceKeepsCommentsAndBlankLines",
                  "; note\r\n\r\n[s]\r\n# keep\r\nk=old\r\n\r\nj=2\r\n\r\n", "s", "k", "new",
                  "; note\r\n\r\n[s]\r\n# keep\r\nk=new\r\n\r\nj=2\r\n\r\n"},
        WriteCase{"NewKeyAfterLastItemLine", "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n", "s", "c", "3",
                  "[s]\r\na=1\r\nc=3\r\n\r\n[t]\r\nb=2\r\n"},
        WriteCase{"NewKeyInEmptySection", "[s]\r\n\r\n[t]\r\n", "s", "c", "3",
                  "[s]\r\nc=3\r\n\r\n[t]\r\n"},
        WriteCase{"NewKeyInFirstOfTwinSections", "[s]\r\na=1\r\n[t]\r\n[s]\r\nb=2\r\n", "s", "b",
                  "3", "[s]\r\na=1\r\nb=3\r\n[t]\r\n[s]\r\nb=2\r\n"},
        WriteCase{"NewSectionAtEnd", "[s]\r\na=1\r\n\r\n", "t", "b", "2",
                  "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n"},
        WriteCase{"NewSectionAfterUnendedLine", "[s]\r\na=1", "t", "b", "2",
                  "[s]\r\na=1\r\n[t]\r\nb=2\r\n"},
        WriteCase{"NewKeyAfterUnendedLine", "[s]\r\na=1", "s", "b", "2", "[s]\r\na=1\r\nb=2"},
        WriteCase{"LfFileKeepsItsLineEnds", "[s]\na=1\nb=2\n", "s", "a", "9", "[s]\na=9\nb=2\n"},
        WriteCase{"KeyKeepsItsSpelling", "[S]\r\n  Key = old \r\n", "s", "KEY", "new",
                  "[S]\r\nKey=new\r\n"},
        WriteCase{"ItemWithoutEquals", "[s]\r\nk\r\n", "s", "k", "v", "[s]\r\nk=v\r\n"},
        WriteCase{"EmptyValueKeepsKey", "[s]\r\na=1\r\n", "s", "a", "", "[s]\r\na=\r\n"},
        WriteCase{"LeadByteAtEndOfPreviousLine", "[s]\r\na=\x81\r\n", "s", "b", "1",
                  "[s]\r\na=\x81\r\nb=1\r\n"},
        WriteCase{"LineEndsInValueBecomeBlanks", "", "s", "k", "a\r\n[t]\nk=z\r",
                  "[s]\r\nk=\"a  [t] k=z \"\r\n"},
        WriteCase{"LeadingBlankQuoted", "", "s", "k", " a", "[s]\r\nk=\" a\"\r\n"},
        WriteCase{"TrailingTabQuoted", "", "s", "k", "a\t", "[s]\r\nk=\"a\t\"\r\n"},
        WriteCase{"EnclosingQuotesQuoted", "", "s", "k", "\"q\"", "[s]\r\nk=\"\"q\"\"\r\n"},
        WriteCase{"EnclosingApostrophesQuoted", "", "s", "k", "'q'", "[s]\r\nk=\"'q'\"\r\n"},
        WriteCase{"HalfQuotedLeftAlone", "", "s", "k", "\"q", "[s]\r\nk=\"q\r\n"},
        WriteCase{"InnerBlanksLeftAlone", "", "s", "k", "a b", "[s]\r\nk=a b\r\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

// Whatever is written comes back exactly, CR and LF as blanks: by the single
// write, and in the same bytes by the one-pass writer, as a plain value and
// as a list of one part.
TEST(ProfileRoundTrip, EveryValueReadsBackAsWritten) {
  const std::string values[] = {"",        " ",
                                "  a  ",   "\"",
                                "\"\"",    "'a'",
                                "\"a\"",   " \"a\" ",
                                "a=b",     "\x1A",
                                "\t\v\f",  "\x81",
                                "a\x81",   "[x]",
                                "=",       "'",
                                "\"a'",    "\xB5\x7C|\xB5",
                                "a\r\nb",  "\r",
                                "\n\"x\"", std::string(20000, 'x') + "\xB5\x7C"};
  const std::string files[] = {"", "[s]\r\nk=old\r\nz=1\r\n", "[s]\r\nz=1\r\n", "[t]\r\nz=1"};
  for (const std::string& file : files) {
    for (const std::string& value : values) {
      const Edit edit = WriteValue(file, "s", "k", value);
      ASSERT_FALSE(edit.error);
      std::string expected = value;
      for (char& c : expected) {
        if (c == '\r' || c == '\n') c = ' ';
      }
      EXPECT_EQ(ReadValue(edit.content, "s", "k"), expected) << "file " << file;
      const std::vector<std::string> parts{value};
      const ItemValue plain[] = {{"k", value}};
      const ItemValue list[] = {{"k", {}, &parts, ""}};
      EXPECT_EQ(WriteValues(file, "s", plain).content, edit.content) << "file " << file;
      EXPECT_EQ(WriteValues(file, "s", list).content, edit.content) << "file " << file;
      // The other item of the file is untouched.
      if (file.starts_with("[s]")) {
        EXPECT_EQ(ReadValue(edit.content, "s", "z"), "1");
      } else if (file.starts_with("[t]")) {
        EXPECT_EQ(ReadValue(edit.content, "t", "z"), "1");
      }
    }
  }
}

TEST(ProfileWrite, ValueAlreadyHeldChangesNothing) {
  EXPECT_FALSE(WriteValue("[s]\r\n K = \"v\" \r\n", "s", "k", "v").changed);
  EXPECT_FALSE(WriteValue("[s]\r\nk=\r\n", "s", "k", "").changed);
  // A missing key that is written empty is still added.
  EXPECT_TRUE(WriteValue("[s]\r\n", "s", "k", "").changed);
}

TEST(ProfileWrite, NamesTheFormatCannotHoldAreRefused) {
  const std::string before = "[s]\r\nk=v\r\n";
  const std::pair<std::string, std::string> names[] = {
      {"", "k"},   {"s", ""},    {"a\r\nb", "k"}, {" s", "k"}, {"s\t", "k"},
      {"s", "[k"}, {"s", "k=j"}, {"s", "k\n"},    {"s", " k"}, {"s", "\x81"}};
  for (const auto& [section, key] : names) {
    const Edit edit = WriteValue(before, section, key, "v");
    EXPECT_EQ(edit.error, std::errc::invalid_argument) << section << "/" << key;
    EXPECT_FALSE(edit.changed);
  }
}

// Files with a byte-order mark are read in their own encoding and keep it.
// 节 键 值: GBK BD DA, BC FC, D6 B5; UTF-8 E8 8A 82, E9 94 AE, E5 80 BC;
// UTF-16 8282, 952E, 503C.
struct MarkCase {
  const char* name;
  std::string before;
  std::string after;  // after writing 键2 = 值 into 节
};

class ByteOrderMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ByteOrderMark, ReadsAndWritesInTheFilesEncoding) {
  const MarkCase& c = GetParam();
  EXPECT_EQ(ReadValue(c.before, "\xBD\xDA", "\xBC\xFC"), "\xD6\xB5");
  const Edit edit = WriteValue(c.before, "\xBD\xDA",
                               "\xBC\xFC"
                               "2",
                               "\xD6\xB5");
  ASSERT_FALSE(edit.error);
  EXPECT_EQ(edit.content, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Profile, ByteOrderMark,
    ::testing::Values(
        MarkCase{"Utf8", "\xEF\xBB\xBF[\xE8\x8A\x82]\r\n\xE9\x94\xAE=\xE5\x80\xBC\r\n",
                 "\xEF\xBB\xBF[\xE8\x8A\x82]\r\n\xE9\x94\xAE=\xE5\x80\xBC\r\n"
                 "\xE9\x94\xAE"
                 "2=\xE5\x80\xBC\r\n"},
        MarkCase{"Utf16Le", "\xFF\xFE[\0\x82\x82]\0\r\0\n\0\x2E\x95=\0\x3C\x50\r\0\n\0"s,
                 "\xFF\xFE[\0\x82\x82]\0\r\0\n\0\x2E\x95=\0\x3C\x50\r\0\n\0"
                 "\x2E\x95"
                 "2\0=\0\x3C\x50\r\0\n\0"s},
        MarkCase{"Utf16Be", "\xFE\xFF\0[\x82\x82\0]\0\r\0\n\x95\x2E\0=\x50\x3C\0\r\0\n"s,
                 "\xFE\xFF\0[\x82\x82\0]\0\r\0\n\x95\x2E\0=\x50\x3C\0\r\0\n"
                 "\x95\x2E\0"
                 "2\0=\x50\x3C\0\r\0\n"s}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

TEST(ByteOrderMarkEdges, Utf16KeepsUnpairedSurrogatesAndOddTail) {
  // A lone high surrogate in another item and an odd last byte survive a write.
  const std::string before = "\xFF\xFE[\0s\0]\0\n\0x\0=\0\x00\xD8\n\0\x41"s;
  const Edit edit = WriteValue(before, "s", "k", "v");
  ASSERT_FALSE(edit.error);
  EXPECT_EQ(edit.content, "\xFF\xFE[\0s\0]\0\n\0x\0=\0\x00\xD8\r\0\n\0k\0=\0v\0\n\0\x41"s);
}

TEST(ByteOrderMarkEdges, UnicodeOutsideGbkComesBackAsGb18030) {
  // U+1F600 in a UTF-8 file reads as its four-byte GB18030 form.
  EXPECT_EQ(ReadValue("\xEF\xBB\xBF[s]\nk=\xF0\x9F\x98\x80\n", "s", "k"), "\x94\x39\xFC\x36");
}

// What a Unicode file holds goes back as it was when the value read from it is
// written unchanged, also where reading gives GBK codes that read back as other
// characters: U+E78D (A6 D9, U+FE10 when read), broken UTF-8, an unpaired
// surrogate.
TEST(ByteOrderMarkEdges, ValueReadIsWrittenBackAsTheFileHasIt) {
  const std::string files[] = {
      "\xEF\xBB\xBF[s]\r\nk=\xEE\x9E\x8D\r\n",
      "\xEF\xBB\xBF[s]\r\nk=a\xE5\xAE\r\n",
      "\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\x00\xD8\r\0\n\0"s,
  };
  const std::string r = "\x84\x31\xA4\x37";  // U+FFFD, one for each byte of UTF-8 read
  const std::string read[] = {"\xA6\xD9", "a" + r + r, r + r + r};
  for (std::size_t i = 0; i < std::size(files); ++i) {
    EXPECT_EQ(ReadValue(files[i], "s", "k"), read[i]) << i;
    const Edit same = WriteValue(files[i], "s", "k", read[i]);
    EXPECT_FALSE(same.error) << i;
    EXPECT_FALSE(same.changed) << i;
  }
  // A value that was changed is written: U+FE10 for A6 D9.
  const Edit changed = WriteValue(files[0], "s", "k", "\xA6\xD9 ");
  EXPECT_EQ(changed.content, "\xEF\xBB\xBF[s]\r\nk=\"\xEF\xB8\x90 \"\r\n");
}

// Several items written in one pass give exactly the bytes of writing them one
// after another, whatever shape the file is in. The expected bytes are
// written out; the item-by-item writer is only checked to agree.
struct ManyCase {
  const char* name;
  std::string before;
  std::string after;
};

class WriteMany : public ::testing::TestWithParam<ManyCase> {};

// Replace k, add n, replace K (the same key, other case), add m, add n again.
const ItemValue kManyItems[] = {{"k", "1"}, {"n", " 2"}, {"K", "3"}, {"m", ""}, {"n", "4"}};

TEST_P(WriteMany, EqualsOneWriteAfterAnother) {
  const ManyCase& c = GetParam();
  const Edit many = WriteValues(c.before, "s", kManyItems);
  ASSERT_FALSE(many.error);
  ASSERT_TRUE(many.changed);
  EXPECT_EQ(many.content, c.after);
  std::string oneByOne = c.before;
  for (const ItemValue& item : kManyItems) {
    const Edit one = WriteValue(oneByOne, "s", item.key, item.value);
    if (one.changed) oneByOne = one.content;
  }
  EXPECT_EQ(oneByOne, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Profile, WriteMany,
    ::testing::Values(
        ManyCase{"NewFile", "", "[s]\r\nk=3\r\nn=4\r\nm=\r\n"},
        ManyCase{"NoSuchSection", "[t]\r\nk=0", "[t]\r\nk=0\r\n[s]\r\nk=3\r\nn=4\r\nm=\r\n"},
        ManyCase{"KeysKeepTheirPlaceAndSpelling", "[s]\r\n x = 0\r\n K = 0 \r\n\r\n[t]\r\nk=0\r\n",
                 "[s]\r\n x = 0\r\nK=3\r\nn=4\r\nm=\r\n\r\n[t]\r\nk=0\r\n"},
        ManyCase{"EmptySectionFirstOfTwins", "[s]\r\n[t]\r\n[s]\r\nk=0\r\n",
                 "[s]\r\nk=3\r\nn=4\r\nm=\r\n[t]\r\n[s]\r\nk=0\r\n"},
        ManyCase{"LineWithoutEqualsIsTheKey", "[s]\nk\nz=1", "[s]\nk=3\nz=1\r\nn=4\r\nm="},
        ManyCase{"CrOnly", "[s]\rk=0\r", "[s]\rk=3\r\nn=4\r\nm=\r"},
        ManyCase{"TrailByteIsNoEquals", "[s]\r\n\x81=k=0\r\n",
                 "[s]\r\n\x81=k=0\r\nk=3\r\nn=4\r\nm=\r\n"},
        ManyCase{"Utf8Mark", "\xEF\xBB\xBF[s]\nk=0\n", "\xEF\xBB\xBF[s]\nk=3\r\nn=4\r\nm=\n"}),
    [](const ::testing::TestParamInfo<ManyCase>& info) { return info.param.name; });

// A list given as its parts (a roster: every member followed by "|") is
// written as its joined value would be, without being joined: quoted where
// that needs it, line ends as blanks, left alone where the file holds it, and
// mixed with plain items of the same key in one edit.
struct PartsCase {
  const char* name;
  std::vector<std::string> parts;
  std::string partEnd;
};

class WriteParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(WriteParts, GiveTheBytesOfTheJoinedValue) {
  const PartsCase& c = GetParam();
  const std::vector<std::string>& parts = c.parts;
  const std::string joined = JoinedValue({"k", {}, &parts, c.partEnd});
  const std::string holding = WriteValue("[s]\r\nz=1\r\n", "s", "K", joined).content;
  const std::string files[] = {"", "[s]\r\nk=x|\r\n\r\n[t]\r\n", "[t]\r\nk=1", holding,
                               "\xEF\xBB\xBF[s]\nk=0\n"};
  const ItemValue lists[] = {{"k", {}, &parts, c.partEnd}};
  const ItemValue joins[] = {{"k", joined}};
  const ItemValue listsMixed[] = {{"k", {}, &parts, c.partEnd},
                                  {"m", "1"},
                                  {"K", {}, &parts, c.partEnd},
                                  {"n", joined},
                                  {"n", {}, &parts, c.partEnd},
                                  {"m", {}, &parts, c.partEnd},
                                  {"m", "2"}};
  const ItemValue joinsMixed[] = {{"k", joined}, {"m", "1"},    {"K", joined}, {"n", joined},
                                  {"n", joined}, {"m", joined}, {"m", "2"}};
  for (const std::string& file : files) {
    const Edit list = WriteValues(file, "s", lists);
    const Edit join = WriteValues(file, "s", joins);
    ASSERT_FALSE(list.error);
    EXPECT_EQ(list.changed, join.changed) << "file " << file;
    EXPECT_EQ(list.content, join.content) << "file " << file;
    EXPECT_EQ(WriteValues(file, "s", listsMixed).content,
              WriteValues(file, "s", joinsMixed).content)
        << "file " << file;
  }
  EXPECT_FALSE(WriteValues(holding, "s", lists).changed);
}

INSTANTIATE_TEST_SUITE_P(
    Profile, WriteParts,
    ::testing::Values(PartsCase{"Empty", {}, "|"}, PartsCase{"OneEmptyPart", {""}, "|"},
                      PartsCase{"EmptyBetween", {"a", "", "c"}, "|"},
                      PartsCase{
                          "EveryLength",
                          {"", "ab", "abcd", "abcdefgh", "0123456789abcdef", std::string(40, 'x')},
                          "|"},
                      PartsCase{"LeadingBlankQuoted", {" a", "b"}, "|"},
                      PartsCase{"LeadingLineEndQuoted", {"\ra", "b"}, "|"},
                      PartsCase{"LoneLineEndsBecomeBlanks",
                                {"a\rb", "c\nd", "\r\n", "\n", "abc\rdef", "\nbcd", "abcdefg\n",
                                 "0123456789abcd\re", "x\r" + std::string(20, 'x') + "\n"},
                                "|"},
                      PartsCase{"QuoteFirstLeftAlone", {"\"a", "b\""}, "|"},
                      PartsCase{"PipeTrailByte", {"\xB5\x7C", "\xB5"}, "|"},
                      PartsCase{"QuotePairWithoutMark", {"\"a", "", "b\""}, ""},
                      PartsCase{"BlankPartsWithoutMark", {"", " "}, ""},
                      PartsCase{"LongMark", {"a", "", "b"}, "<=>"},
                      PartsCase{"BlankMarkQuoted", {"a"}, " "}),
    [](const ::testing::TestParamInfo<PartsCase>& info) { return info.param.name; });

TEST(WriteMany, OneRefusedItemChangesNothing) {
  const ItemValue items[] = {{"k", "1"}, {"bad=key", "2"}};
  const Edit edit = WriteValues("[s]\r\nk=0\r\n", "s", items);
  EXPECT_EQ(edit.error, std::errc::invalid_argument);
  EXPECT_FALSE(edit.changed);
  const ItemValue same[] = {{"k", "0"}};
  EXPECT_FALSE(WriteValues("[s]\r\nk = 0\r\n", "s", same).changed);
  const std::vector<std::string> parts{"a"};
  const ItemValue badList[] = {{"k", "1"}, {"bad=key", {}, &parts, "|"}};
  EXPECT_EQ(WriteValues("[s]\r\nk=0\r\n", "s", badList).error, std::errc::invalid_argument);
}

}  // namespace
}  // namespace vormaline::profile
