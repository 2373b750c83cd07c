#include "support/files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace vormaline::test {

// Plain C++ rather than mkdtemp, so that the Windows build of the core tests
// has it too: a random name, created only when it does not exist yet.
TempFolder::TempFolder() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("vormaline-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) return;
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempFolder::settings() const {
  return path_ / u8"配置文件.ini";  // char8_t: UTF-8 on every platform
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Fixture(std::string_view name) {
  // A run under another user's identity reads a copy it may read.
  const char* copy = std::getenv("VORMALINE_TEST_DATA");
  const std::filesystem::path path =
      std::filesystem::path(copy != nullptr ? copy : VORMALINE_TEST_DATA) / name;
  if (!std::filesystem::is_regular_file(path)) {
    std::fprintf(stderr, "missing fixture %s\n", path.string().c_str());
    std::abort();
  }
  return ReadBytes(path);
}

MatchSheet SeededSheet() {
  MatchSheet s;
  s.motto =
      "\xD3\xD1\xD2\xEA\xB5\xDA\xD2\xBB,\xB1\xC8\xC8\xFC\xB5\xDA\xB6\xFE,\xC7\xD0\xB4\xE8"
      "\xBD\xBB\xC1\xF7\xCE\xAA\xD6\xF7";  // 友谊第一,比赛第二,切磋交流为主
  s.rules =
      "5\xBE\xD6"
      "3\xCA\xA4,\xBF\xAA\xC7\xF2\xB2\xBB\xBD\xF8,\xBE\xC8\xB8\xCB\xD7\xEE\xB6\xE0"
      "\xC8\xC3"
      "3\xB4\xCE";  // 5局3胜,开球不进,救杆最多让3次
  s.venue =
      "\xCB\xB9\xC5\xB5\xBF\xCB"
      "3\xC7\xF8"
      "80\xB7\xBF\xBC\xE4,100\xD7\xC0\xCD\xF9\xCF\xC2\xD7\xF8";  // 斯诺克3区80房间,100桌往下坐
  s.password = "5937";
  s.organizer = "\xCF\xAA\xB1\xDF\xD0\xA1\xCA\xAF";  // 溪边小石
  s.firstClan = "Yarrox";
  s.secondClan = "\xF0\xD8\xD3\xF0\xBC\xD2\xD7\xE5";  // 鹭羽家族
  s.time =
      "2024\xC4\xEA"
      "3\xD4\xC2"
      "5\xC8\xD5 8\xB5\xE3"
      "7\xB7\xD6";  // 2024年3月5日 8点7分
  s.firstRoster =
      "\xBC\xD7\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1\r\n"   // 甲方家族成员
      "\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA\r\n"   // 小小的提示：
      "\xD2\xBB\xD0\xD0\xD2\xBB\xB8\xF6\xC3\xFB\xD7\xD6\r\n"   // 一行一个名字
      "\xD6\xA7\xB3\xD6\xB2\xBB\xB5\xC8\xCA\xFD\xC1\xBF\r\n"   // 支持不等数量
      "\xB0\xB4\xC5\xC5\xB1\xED\xCA\xD4\xCA\xD4\xBF\xB4\r\n";  // 按排表试试看
  s.secondRoster =
      "\xD2\xD2\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1\r\n"   // 乙方家族成员
      "\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA\r\n"   // 小小的提示：
      "\xB0\xB4\xBB\xD8\xB3\xB5\xBB\xBB\xD0\xD0\xC5\xB6\r\n";  // 按回车换行哦
  return s;
}

MatchSheet TrickyNamesSheet() {
  // Built in one piece: GCC 12 warns wrongly (-Wrestrict) about assigning
  // short literals to the members one by one.
  return MatchSheet{
      EventFields{
          .motto = {},
          .rules = "r",
          .venue = " v ",
          .password = {},
          .organizer = "o",
          .firstClan = "\x81\x7C|",             // 亅|
          .secondClan = "Kim\x94\x39\xFC\x36",  // Kim😀
          .time = "t",
      },
      "\xD6\xA7\xB3\xD6|\r\n"  // 支持|
      "\r\n"                   // an empty member
      "  Lee  \r\n"
      "Kim\x94\x39\xFC\x36",  // no final CR LF
      "\x81\x7C\r\nB\r\n",    // 亅, B
  };
}

}  // namespace vormaline::test
