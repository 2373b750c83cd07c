#pragma once

// A text box's text as the box shows it (UTF-16, '\n' between lines) and as
// the program keeps it (GBK bytes, CR LF between lines). Bytes read from a
// file may hold what writing the shown text would not give back: bytes that
// are no character, A2E3 for €, the four-byte forms of earlier builds. A box
// remembers the bytes it was given, and each line it still shows as it was
// given goes back as those bytes; a line the user changed is written afresh.
// Plain C++, so that every front end keeps its boxes' bytes the same way.

#include <string>
#include <string_view>

namespace vormaline {

// The shown form of GBK bytes: CR LF becomes '\n'.
std::u16string ShownText(std::string_view gbk);

// GBK bytes of a shown text, written afresh: '\n' (and a CR LF pasted in)
// becomes CR LF.
std::string TextBytes(std::u16string_view shown);

class KeptText {
 public:
  // Keeps `gbk` in place of whatever was kept before; returns it as shown.
  std::u16string Show(std::string_view gbk);
  // Keeps `gbk` added to the end; returns the shown form of what was added.
  std::u16string Append(std::string_view gbk);
  // The bytes of `shown`, the box's text now. A line equal to the line the
  // box was given at its place, or else to a given line whose bytes do not
  // come back when written afresh, goes back as the bytes given for it.
  std::string Bytes(std::u16string_view shown) const;

 private:
  std::string given_;  // every byte given since the last Show
  bool exact_ = true;  // whether TextBytes(ShownText(given_)) is given_
};

}  // namespace vormaline
