#include "win32/faces.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "win32/dpi.h"

namespace vormaline::win32 {
namespace {

// The faces the window asks for, each list in the order it prefers them.
constexpr const wchar_t* kInterfaceFaces[] = {L"Microsoft YaHei UI",
                                              L"Microsoft YaHei",
                                              L"微软雅黑",
                                              L"SimSun",
                                              L"宋体",
                                              L"NSimSun",
                                              L"新宋体",
                                              L"Noto Sans CJK SC",
                                              L"Source Han Sans SC",
                                              L"WenQuanYi Micro Hei",
                                              L"WenQuanYi Zen Hei",
                                              L"Droid Sans Fallback"};
constexpr const wchar_t* kSongFaces[] = {L"宋体",
                                         L"SimSun",
                                         L"NSimSun",
                                         L"新宋体",
                                         L"Noto Serif CJK SC",
                                         L"Source Han Serif SC",
                                         L"AR PL UMing CN"};

constexpr const wchar_t* kPictureFaces[] = {
    L"Noto Sans Mono CJK SC", L"Source Han Mono SC", L"NSimSun", L"新宋体", L"SimSun", L"宋体"};

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces) {
  auto& names = *reinterpret_cast<std::vector<std::wstring>*>(faces);
  const std::wstring name = font->lfFaceName;
  if (!name.empty() && name[0] != L'@' &&
      std::find(names.begin(), names.end(), name) == names.end())
    names.push_back(name);
  return 1;
}

// Faces with simplified Chinese: all of them, or those of the name `face`.
std::vector<std::wstring> EnumerateFaces(HDC screen, const wchar_t* face) {
  std::vector<std::wstring> faces;
  LOGFONTW wanted{};
  wanted.lfCharSet = GB2312_CHARSET;
  if (face && std::wcslen(face) < LF_FACESIZE) std::wcscpy(wanted.lfFaceName, face);
  EnumFontFamiliesExW(screen, &wanted, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  return faces;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = wchar_t(std::towlower(c));
  return text;
}

// The installed spelling of `face`, or empty.
std::wstring Installed(const std::vector<std::wstring>& installed, const wchar_t* face) {
  const std::wstring wanted = Lower(face);
  for (const std::wstring& name : installed) {
    if (Lower(name) == wanted) return name;
  }
  return {};
}

template <std::size_t N>
std::wstring FirstInstalled(const std::vector<std::wstring>& installed,
                            const wchar_t* const (&preferred)[N]) {
  for (const wchar_t* face : preferred) {
    if (std::wstring name = Installed(installed, face); !name.empty()) return name;
  }
  return {};
}

bool SerifLike(const std::wstring& face) {
  const std::wstring lower = Lower(face);
  for (const wchar_t* mark : {L"serif", L"song", L"ming", L"宋"}) {
    if (lower.find(mark) != std::wstring::npos && lower.find(L"sans") == std::wstring::npos)
      return true;
  }
  return false;
}

// Of the message face and the faces the window prefers, those installed.
std::vector<std::wstring> NamedFaces(const std::wstring& messageFace) {
  std::vector<std::wstring> faces;
  HDC screen = GetDC(nullptr);
  if (!screen) return faces;
  auto add = [&](const wchar_t* name) {
    for (std::wstring& face : EnumerateFaces(screen, name)) faces.push_back(std::move(face));
  };
  add(messageFace.c_str());
  for (const wchar_t* name : kInterfaceFaces) add(name);
  for (const wchar_t* name : kSongFaces) add(name);
  ReleaseDC(nullptr, screen);
  return faces;
}

}  // namespace

std::vector<std::wstring> ChineseFaces() {
  std::vector<std::wstring> faces;
  if (HDC screen = GetDC(nullptr)) {
    faces = EnumerateFaces(screen, nullptr);
    ReleaseDC(nullptr, screen);
  }
  return faces;
}

Faces ChooseFaces(const std::vector<std::wstring>& installed, const std::wstring& messageFace) {
  Faces faces;
  faces.interface = Installed(installed, messageFace.c_str());
  if (faces.interface.empty()) faces.interface = FirstInstalled(installed, kInterfaceFaces);
  if (faces.interface.empty()) {
    faces.interface = installed.empty() ? messageFace : installed[0];
    faces.guessed = true;
  }

  faces.song = FirstInstalled(installed, kSongFaces);
  if (faces.song.empty()) {
    const auto serif = std::find_if(installed.begin(), installed.end(), SerifLike);
    faces.song = serif != installed.end() ? *serif : faces.interface;
    faces.guessed = true;
  }
  return faces;
}

std::wstring ChoosePictureFace(const std::vector<std::wstring>& installed,
                               const std::wstring& fallback) {
  const std::wstring face = FirstInstalled(installed, kPictureFaces);
  return face.empty() ? fallback : face;
}

// Asking for the wanted faces by name costs a fraction of listing every face
// (most of 15 ms of the start under Wine); the whole list is needed only
// where none of them is installed.
const Faces& SystemFaces() {
  static const Faces faces = [] {
    const std::wstring message = MessageFont(kBaseDpi).lfFaceName;
    Faces named = ChooseFaces(NamedFaces(message), message);
    return named.guessed ? ChooseFaces(ChineseFaces(), message) : named;
  }();
  return faces;
}

}  // namespace vormaline::win32
