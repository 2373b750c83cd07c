#pragma once

// Inputs shared by the benchmarks.

#include <cstdlib>
#include <random>
#include <string>

namespace vormaline::bench {

// ./test.sh runs every benchmark once with this set; inputs shrink to keep it short.
inline bool Smoke() { return std::getenv("VORMALINE_BENCH_SMOKE") != nullptr; }

// `members` GBK names of 2 to 12 bytes, mostly two-byte characters (trail
// bytes 0x7C included), every one followed by CR LF.
inline std::string RosterText(std::size_t members, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  text.reserve(members * 10);
  for (std::size_t m = 0; m < members; ++m) {
    const int length = 2 + static_cast<int>(random() % 11);
    for (int i = 0; i < length;) {
      if (random() % 4 == 0 || i + 1 == length) {
        text += static_cast<char>('a' + random() % 26);
        ++i;
      } else {
        unsigned trail = 0x40 + random() % 0xBE;  // 0x40 to 0xFE without 0x7F
        if (trail >= 0x7F) ++trail;
        text += static_cast<char>(0xB0 + random() % 0x47);
        text += static_cast<char>(trail);
        i += 2;
      }
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace vormaline::bench
