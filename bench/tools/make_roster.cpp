// Writes a roster file for the command-line benchmark: MEMBERS names of one
// to six characters, one per line with LF, in GBK. The Chinese characters are
// drawn from GB2312's first level, so every one of them converts to UTF-8.
// Usage: make_roster MEMBERS SEED > FILE
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_roster MEMBERS SEED\n");
    return 2;
  }
  const long members = std::strtol(argv[1], nullptr, 10);
  std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
  std::string text;
  for (long m = 0; m < members; ++m) {
    const int length = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < length; ++i) {
      if (random() % 5 == 0) {
        text += static_cast<char>('a' + random() % 26);
      } else {
        text += static_cast<char>(0xB0 + random() % 0x27);  // 0xB0..0xD6
        text += static_cast<char>(0xA1 + random() % 0x5E);  // 0xA1..0xFE
      }
    }
    text += '\n';
  }
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
