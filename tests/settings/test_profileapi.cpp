// The settings file held against Windows' own profile functions,
// GetPrivateProfileStringA and WritePrivateProfileStringA, on the same files:
// what the store writes reads back through them as the user's text, what they
// write the store reads as they do, and the first start writes the same bytes.
// Each row says where the two part on purpose, and why.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settingsfile.h"
#include "settings/settingskeys.h"
#include "settings/workingstate.h"
#include "support/files.h"

namespace vormaline {
namespace {

using namespace std::string_literals;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// What the profile functions read with the program's buffer: 10240 bytes,
// the terminating zero included.
constexpr DWORD kApiBuffer = 10240;

// The path in the ANSI code page, as the A functions take it.
std::string AnsiPath(const std::filesystem::path& path) {
  const std::wstring wide = path.native();
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(), size, nullptr, nullptr);
  ansi.pop_back();
  return ansi;
}

std::string ApiRead(const std::filesystem::path& file, const std::string& section,
                    const std::string& key) {
  std::string buffer(kApiBuffer, '\0');
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(),
                                           kApiBuffer, AnsiPath(file).c_str());
  // Up to the first zero, as the program uses it: the count covers a zero
  // that Wine puts in place of a character cut in half.
  buffer.resize(n);
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

// Whether `api` is `value` as the functions cut it: the first 10239 bytes,
// or, when they end inside a two-byte character, the bytes before it
// (Wine), or those with the lead byte alone (the documented cut by count).
bool CutByTheApi(const std::string& api, const std::string& value) {
  size_t whole = 0;
  while (whole < value.size()) {
    const size_t next = whole + (static_cast<unsigned char>(value[whole]) >= 0x80 ? 2 : 1);
    if (next > kApiBuffer - 1) break;
    whole = next;
  }
  return api == value.substr(0, kApiBuffer - 1) || api == value.substr(0, whole);
}

bool ApiWrite(const std::filesystem::path& file, const std::string& section, const std::string& key,
              const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                    AnsiPath(file).c_str()) != 0;
}

TEST(ProfileApi, RunsInTheGbkCodePage) {
  // Everything below compares GBK bytes; under another code page the A
  // functions would convert them to something else.
  ASSERT_EQ(GetACP(), 936u) << "run with LANG=zh_CN.UTF-8";
}

// ---- one item, written by one side and read by both --------------------

// Where the store and the profile functions part, on purpose.
enum class Differs {
  kNo,
  // The functions read at most 10239 bytes; the store reads the whole value.
  kApiCutsLongValue,
  // The store writes a line end in a value as a blank, so that the rest of
  // the value stays in it; the functions write it as it is, and the rest of
  // the value becomes a line, and an item, of its own.
  kStoreKeepsLineEndsAsBlanks,
};

struct ItemCase {
  const char* name;
  std::string section;
  std::string key;
  std::string value;
  Differs differs = Differs::kNo;
};

// 赛事说明 and 甲方成员: where the program's own values go.
const std::string kSection(settingskeys::kStateSection);
const std::string kKey(settingskeys::kFirstRoster);

std::string LongValue() {
  std::string value;
  while (value.size() < 12000) value.append("\xBC\xD7\xB7\xBD|a=b;c ");
  return value + "|";
}

const ItemCase kItems[] = {
    {"Plain", kSection, kKey, "\xB3\xC9\xD4\xB1|x|"},
    {"Empty", kSection, kKey, ""},
    {"BlankAtBothEnds", kSection, kKey, "  a b  "},
    {"TabAtBothEnds", kSection, kKey, "\ta\t"},
    {"OnlyBlanks", kSection, kKey, "   "},
    {"DoubleQuotes", kSection, kKey, "\"quoted\""},
    {"Apostrophes", kSection, kKey, "'single'"},
    {"QuotesInside", kSection, kKey, "a\"b\"c"},
    {"MismatchedQuotes", kSection, kKey, "\"a'"},
    {"QuotesAndBlanks", kSection, kKey, " \"a\" "},
    {"SemicolonAndEquals", kSection, kKey, "a;b=c"},
    {"LeadingSemicolon", kSection, kKey, ";a"},
    {"LeadingEquals", kSection, kKey, "=a"},
    {"Brackets", kSection, kKey, "[a]"},
    {"PipeTrailByte", kSection, kKey, "\x96\x7C|\x96\x7C"},       // 東|東
    {"BackslashTrailByte", kSection, kKey, "\x81\x5C"},           // 乗
    {"BracketTrailBytes", kSection, kKey, "\x81\x5B\x81\x5D"},    // 乕乚
    {"SectionWithPipeTrailByte", "\x96\x7C", "k", "v"},           // [東]
    {"SectionEndingInBracketTrailByte", "a\x81\x5D", "k", "v"},   // [a乚]
    {"SectionEndingInBackslashTrailByte", "\x81\x5C", "k", "v"},  // [乗]
    {"KeyWithBracketTrailByte", kSection, "\x81\x5B", "v"},       // 乕
    {"KeyWithPipeAndBackslashTrailBytes", kSection, "\x96\x7C\x81\x5C", "v"},
    {"LongValue", kSection, kKey, LongValue(), Differs::kApiCutsLongValue},
    // 10239 bytes end inside a character: the functions give its lead byte alone.
    {"LongValueCutInsideACharacter", kSection, kKey,
     [] {
       std::string value;
       for (int i = 0; i < 6000; ++i) value.append("\xBC\xD7");
       return value;
     }(),
     Differs::kApiCutsLongValue},
    {"LineEndInValue", kSection, kKey, "a\r\nb=c", Differs::kStoreKeepsLineEndsAsBlanks},
};

class ItemOracle : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemOracle, StoreWritesAndTheApiReadsTheUsersText) {
  const ItemCase& c = GetParam();
  TempFolder dir;
  SettingsFile file(dir.settings());
  ASSERT_FALSE(file.WriteItem(c.section, c.key, c.value));
  std::string expected = c.value;
  switch (c.differs) {
    case Differs::kNo:
      break;
    case Differs::kApiCutsLongValue:
      break;
    case Differs::kStoreKeepsLineEndsAsBlanks:
      expected = "a  b=c";
      break;
  }
  const std::string api = ApiRead(dir.settings(), c.section, c.key);
  // Compared as flags: a failure would print some 20,000 bytes.
  if (c.differs == Differs::kApiCutsLongValue) {
    EXPECT_TRUE(CutByTheApi(api, expected)) << api.size();
  } else {
    EXPECT_TRUE(api == expected) << ::testing::PrintToString(api.substr(0, 40)) << " size "
                                 << api.size();
  }
}

TEST_P(ItemOracle, ApiWritesAndTheStoreReadsTheSame) {
  const ItemCase& c = GetParam();
  TempFolder dir;
  ASSERT_TRUE(ApiWrite(dir.settings(), c.section, c.key, c.value));
  const std::string api = ApiRead(dir.settings(), c.section, c.key);
  const std::string store = SettingsFile(dir.settings()).ReadItem(c.section, c.key);
  if (c.differs == Differs::kApiCutsLongValue) {
    EXPECT_TRUE(store == c.value) << store.size();
    EXPECT_TRUE(CutByTheApi(api, c.value)) << api.size();
  } else {
    EXPECT_EQ(store, api);
  }
}

INSTANTIATE_TEST_SUITE_P(Profile, ItemOracle, ::testing::ValuesIn(kItems),
                         [](const ::testing::TestParamInfo<ItemCase>& info) {
                           return info.param.name;
                         });

// ---- files written by hand or by other programs --------------------------

struct Lookup {
  std::string section;
  std::string key;
};

struct FileCase {
  const char* name;
  std::string content;
  std::vector<Lookup> lookups;  // read from the file as it is, and after the write
  Lookup write;                 // the item written, with the value "new"
};

const FileCase kFiles[] = {
    {"Comments",
     "; settings\r\n[s]\r\n;k=old\r\nk=v\r\n# j=x\r\nj=w\r\n",
     {{"s", "k"}, {"s", ";k"}, {"s", "j"}, {"s", "# j"}},
     {"s", "j"}},
    {"DuplicateSections",
     "[s]\r\na=1\r\n[t]\r\nb=2\r\n[S]\r\na=3\r\nc=4\r\n",
     {{"s", "a"}, {"s", "c"}, {"t", "b"}},
     {"s", "c"}},
    {"DuplicateKeys", "[s]\r\nk=1\r\nK=2\r\nj=3\r\n", {{"s", "k"}, {"s", "j"}}, {"s", "k"}},
    {"BlanksAroundNames", "  [ s ]  \r\n\t k \t=  v  \r\n", {{"s", "k"}}, {"s", "k"}},
    {"BlankLines", "\r\n\r\n[s]\r\n\r\nk=v\r\n\r\n[t]\r\n\r\n", {{"s", "k"}}, {"t", "k"}},
    {"LineWithoutEquals", "[s]\r\nloose\r\nk=v\r\n", {{"s", "k"}, {"s", "loose"}}, {"s", "j"}},
    {"ItemsBeforeAnySection", "k=0\r\n[s]\r\nk=v\r\n", {{"s", "k"}}, {"s", "k"}},
    {"NoFinalLineEnd", "[s]\r\nk=v", {{"s", "k"}}, {"s", "j"}},
    {"LfOnly", "[s]\nk=v\nj=w\n[t]\nk=x\n", {{"s", "k"}, {"s", "j"}, {"t", "k"}}, {"s", "j"}},
    {"CrOnly", "[s]\rk=v\rj=w\r[t]\rk=x\r", {{"s", "k"}, {"s", "j"}, {"t", "k"}}, {"s", "j"}},
    {"QuotedInFile", "[s]\r\nk=\"v\"\r\nj=' w '\r\n", {{"s", "k"}, {"s", "j"}}, {"s", "k"}},
    {"GbkNames",
     "[\x96\x7C]\r\n\x81\x5C=\x81\x5D\r\n[a\x81\x5D]\r\nk=v\r\n",
     {{"\x96\x7C", "\x81\x5C"}, {"a\x81\x5D", "k"}},
     {"a\x81\x5D", "\x81\x5B"}},
    // 节/键 = 值 in UTF-8 with its byte-order mark. Wine reads it as UTF-8, as
    // the store does; Windows documents Unicode files only as UTF-16 and
    // reads this one as ANSI, where the mark hides the first section.
    {"Utf8Mark",
     "\xEF\xBB\xBF[\xE8\x8A\x82]\r\n\xE9\x94\xAE=\xE5\x80\xBC\r\n",
     {{"\xBD\xDA", "\xBC\xFC"}},
     {"\xBD\xDA", "k"}},
    // The same in UTF-16 with its byte-order mark.
    {"Utf16LeMark",
     "\xFF\xFE[\0\x82\x82]\0\r\0\n\0\x2E\x95=\0\x3C\x50\r\0\n\0"s,
     {{"\xBD\xDA", "\xBC\xFC"}},
     {"\xBD\xDA", "k"}},
};

class FileOracle : public ::testing::TestWithParam<FileCase> {};

// Every item of interest reads alike through both.
void ExpectSameReads(const std::filesystem::path& path, const std::vector<Lookup>& lookups) {
  SettingsFile file(path);
  for (const Lookup& l : lookups) {
    EXPECT_EQ(file.ReadItem(l.section, l.key), ApiRead(path, l.section, l.key))
        << l.section << "/" << l.key;
  }
}

TEST_P(FileOracle, BothReadTheSame) {
  const FileCase& c = GetParam();
  TempFolder dir;
  WriteBytes(dir.settings(), c.content);
  ExpectSameReads(dir.settings(), c.lookups);
}

TEST_P(FileOracle, StoreWritesAndBothReadTheSame) {
  const FileCase& c = GetParam();
  TempFolder dir;
  WriteBytes(dir.settings(), c.content);
  ASSERT_FALSE(SettingsFile(dir.settings()).WriteItem(c.write.section, c.write.key, "new"));
  EXPECT_EQ(ApiRead(dir.settings(), c.write.section, c.write.key), "new");
  ExpectSameReads(dir.settings(), c.lookups);
}

TEST_P(FileOracle, ApiWritesAndBothReadTheSame) {
  const FileCase& c = GetParam();
  TempFolder dir;
  WriteBytes(dir.settings(), c.content);
  ASSERT_TRUE(ApiWrite(dir.settings(), c.write.section, c.write.key, "new"));
  EXPECT_EQ(SettingsFile(dir.settings()).ReadItem(c.write.section, c.write.key), "new");
  ExpectSameReads(dir.settings(), c.lookups);
}

INSTANTIATE_TEST_SUITE_P(Profile, FileOracle, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                           return info.param.name;
                         });

// Names the format cannot hold as they are: the store refuses them and
// leaves the file alone. The functions write them anyway: a key with "="
// becomes a different key with a different value, and a key with a blank at
// its end is stored, and found, as the key without it.
TEST(ProfileApiNames, StoreRefusesWhatTheFunctionsWouldWriteAsAnotherItem) {
  TempFolder dir;
  WriteBytes(dir.settings(), "[s]\r\nk=v\r\n");
  SettingsFile file(dir.settings());
  for (const char* key : {"k=j", " j", "j "}) {
    EXPECT_EQ(file.WriteItem("s", key, "w"), std::errc::invalid_argument) << key;
  }
  EXPECT_EQ(ReadBytes(dir.settings()), "[s]\r\nk=v\r\n");

  ASSERT_TRUE(ApiWrite(dir.settings(), "s", "k=j", "w"));
  EXPECT_EQ(ApiRead(dir.settings(), "s", "k=j"), "");
  ASSERT_TRUE(ApiWrite(dir.settings(), "s", "j ", "w"));
  EXPECT_EQ(ApiRead(dir.settings(), "s", "j"), "w");
}

// ---- the first start -----------------------------------------------------

TEST(ProfileApiFirstStart, SeededFileIsTheOneTheApiWrites) {
  TempFolder store;
  SettingsFile file(store.settings());
  SeedDefaults(file);

  // The same sixteen writes, in the same order, through the API.
  namespace k = settingskeys;
  const std::pair<std::string_view, std::string_view> fields[] = {
      {k::kMotto, k::kSeedMotto},          {k::kRules, k::kSeedRules},
      {k::kVenue, k::kSeedVenue},          {k::kPassword, k::kSeedPassword},
      {k::kOrganizer, k::kSeedOrganizer},  {k::kFirstClan, k::kSeedFirstClan},
      {k::kSecondClan, k::kSeedSecondClan}};
  TempFolder api;
  for (const std::string_view section : {k::kPresetSection, k::kStateSection}) {
    for (const auto& [key, seed] : fields) {
      ASSERT_TRUE(
          ApiWrite(api.settings(), std::string(section), std::string(key), std::string(seed)));
    }
  }
  const std::string state(k::kStateSection);
  ASSERT_TRUE(ApiWrite(api.settings(), state, std::string(k::kFirstRoster),
                       std::string(k::kSeedFirstRoster)));
  ASSERT_TRUE(ApiWrite(api.settings(), state, std::string(k::kSecondRoster),
                       std::string(k::kSeedSecondRoster)));

  const std::string seeded = ReadBytes(store.settings());
  ASSERT_FALSE(seeded.empty());
  EXPECT_EQ(seeded, ReadBytes(api.settings()));
}

}  // namespace
}  // namespace vormaline
