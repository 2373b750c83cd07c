#pragma once

// Bytes a settings file may hold that the program must give back exactly as
// it read them, touched or not by anything but the user: the forms earlier
// builds wrote, code page 936's euro sign, and bytes that are no character.
// Each is one field's value or one roster member: none holds "|", CR or LF.

#include <string>
#include <vector>

namespace vormaline::test {

struct KeptBytes {
  const char* name;
  std::string bytes;
  // Whether a roster's stored form ("member|member|") can hold it as a
  // member: after a lead byte that ends a member, "|" is a trail byte (0x7C
  // is one, 東 is 96 7C), so such a member and the next read as one.
  bool member = true;
};

inline const std::vector<KeptBytes>& KeptByteSequences() {
  static const std::vector<KeptBytes> sequences = {
      {"euro of code page 936", "\x80"},
      {"euro of earlier builds", "\xA2\xE3"},
      {"euro both ways", "5\x80 5\xA2\xE3"},
      {"stray FF",
       "a\xFF"
       "b"},
      {"lead byte at the end", "ab\xD7", false},
      {"lead byte before a blank", "\xD7 x"},
      {"unfinished four-byte form", "ab\x81\x30x"},
      {"unassigned four-byte form", "\x84\x31\xA5\x30"},
      {"beyond the last code point", "\xE3\x32\x9A\x36"},
      {"earlier vertical comma", "\x84\x31\x82\x36"},
      {"earlier vertical forms", "\x84\x31\x82\x37\x84\x31\x83\x35"},
      {"earlier ideographs", "\x82\x35\x90\x37\x82\x35\x91\x34"},
      {"ideographs beyond GBK", "\x95\x32\x90\x31\x95\x32\x90\x33\x95\x32\x97\x30"},
      {"more beyond GBK", "\x95\x36\xB9\x37\x96\x30\xBA\x35\x96\x35\xB6\x30"},
      {"codes of private-use characters", "\xA6\xD9\xFE\x51\xFE\xA0"},
      {"replacement written", "\x84\x31\xA4\x37"},
      {"mixed", "\xD7\xDA\x80\xFF\x84\x31\x82\x36\xD6\xBC"},
  };
  return sequences;
}

}  // namespace vormaline::test
