#pragma once

// Section and key names of the settings file and the values a new file is
// seeded with, as GBK bytes. Every other place takes them from here.

#include <string_view>

namespace vormaline::settingskeys {

// clang-format off
// 推荐设置
inline constexpr std::string_view kPresetSection = "\xCD\xC6\xBC\xF6\xC9\xE8\xD6\xC3";
// 赛事说明
inline constexpr std::string_view kStateSection = "\xC8\xFC\xCA\xC2\xCB\xB5\xC3\xF7";

// 宗旨
inline constexpr std::string_view kMotto = "\xD7\xDA\xD6\xBC";
// 规则
inline constexpr std::string_view kRules = "\xB9\xE6\xD4\xF2";
// 地点
inline constexpr std::string_view kVenue = "\xB5\xD8\xB5\xE3";
// 密码
inline constexpr std::string_view kPassword = "\xC3\xDC\xC2\xEB";
// 组织者
inline constexpr std::string_view kOrganizer = "\xD7\xE9\xD6\xAF\xD5\xDF";
// 家族1
inline constexpr std::string_view kFirstClan = "\xBC\xD2\xD7\xE5" "1";
// 家族2
inline constexpr std::string_view kSecondClan = "\xBC\xD2\xD7\xE5" "2";
// 甲方成员
inline constexpr std::string_view kFirstRoster = "\xBC\xD7\xB7\xBD\xB3\xC9\xD4\xB1";
// 乙方成员
inline constexpr std::string_view kSecondRoster = "\xD2\xD2\xB7\xBD\xB3\xC9\xD4\xB1";

// 友谊第一,比赛第二,切磋交流为主
inline constexpr std::string_view kSeedMotto = "\xD3\xD1\xD2\xEA\xB5\xDA\xD2\xBB,\xB1\xC8\xC8\xFC\xB5\xDA\xB6\xFE,\xC7\xD0\xB4\xE8\xBD\xBB\xC1\xF7\xCE\xAA\xD6\xF7";
// 5局3胜,开球不进,救杆最多让3次
inline constexpr std::string_view kSeedRules = "5\xBE\xD6" "3\xCA\xA4,\xBF\xAA\xC7\xF2\xB2\xBB\xBD\xF8,\xBE\xC8\xB8\xCB\xD7\xEE\xB6\xE0\xC8\xC3" "3\xB4\xCE";
// 斯诺克3区80房间,100桌往下坐
inline constexpr std::string_view kSeedVenue = "\xCB\xB9\xC5\xB5\xBF\xCB" "3\xC7\xF8" "80\xB7\xBF\xBC\xE4,100\xD7\xC0\xCD\xF9\xCF\xC2\xD7\xF8";
// 5937
inline constexpr std::string_view kSeedPassword = "5937";
// 溪边小石
inline constexpr std::string_view kSeedOrganizer = "\xCF\xAA\xB1\xDF\xD0\xA1\xCA\xAF";
// Yarrox
inline constexpr std::string_view kSeedFirstClan = "Yarrox";
// 鹭羽家族
inline constexpr std::string_view kSeedSecondClan = "\xF0\xD8\xD3\xF0\xBC\xD2\xD7\xE5";
// 甲方家族成员|小小的提示：|一行一个名字|支持不等数量|按排表试试看 (no "|" after the last member)
inline constexpr std::string_view kSeedFirstRoster = "\xBC\xD7\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1|\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA|\xD2\xBB\xD0\xD0\xD2\xBB\xB8\xF6\xC3\xFB\xD7\xD6|\xD6\xA7\xB3\xD6\xB2\xBB\xB5\xC8\xCA\xFD\xC1\xBF|\xB0\xB4\xC5\xC5\xB1\xED\xCA\xD4\xCA\xD4\xBF\xB4";
// 乙方家族成员|小小的提示：|按回车换行哦
inline constexpr std::string_view kSeedSecondRoster = "\xD2\xD2\xB7\xBD\xBC\xD2\xD7\xE5\xB3\xC9\xD4\xB1|\xD0\xA1\xD0\xA1\xB5\xC4\xCC\xE1\xCA\xBE\xA3\xBA|\xB0\xB4\xBB\xD8\xB3\xB5\xBB\xBB\xD0\xD0\xC5\xB6";
// clang-format on

// The file name beside the program, in UTF-8 for the local file system.
inline constexpr std::string_view kFileName =
    "\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6.ini";

}  // namespace vormaline::settingskeys
