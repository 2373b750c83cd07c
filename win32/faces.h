#pragma once

// The faces the window draws with. A face named but not installed, or one
// without Chinese, would leave the captions and the Chinese texts as boxes, so
// only faces the system lists for the simplified Chinese character set
// (GB2312_CHARSET) are named.

#include <windows.h>

#include <string>
#include <vector>

namespace vormaline::win32 {

struct Faces {
  std::wstring interface;  // every control without a face of its own
  std::wstring song;       // the "VS" badge and 按钮8: 宋体 or the nearest installed
  bool guessed = false;    // none of the wanted faces was installed for one of them
};

// The installed faces with simplified Chinese, as the system names them,
// without the '@' faces for vertical writing.
std::vector<std::wstring> ChineseFaces();

// The system's message face when it has Chinese (`messageFace`), else the
// first installed of the usual Chinese interface faces, else any installed
// Chinese face. The Song face: 宋体 or a stand-in of the same kind.
Faces ChooseFaces(const std::vector<std::wstring>& installed, const std::wstring& messageFace);

// The face a picture of the sheet is drawn in: Noto Sans Mono CJK SC, whose
// Latin letters are exactly half as wide as its Chinese characters, else a
// fixed-pitch Chinese face, else `fallback` (the window's interface face).
std::wstring ChoosePictureFace(const std::vector<std::wstring>& installed,
                               const std::wstring& fallback);

// ChooseFaces on this system; looked up once.
const Faces& SystemFaces();

}  // namespace vormaline::win32
