#include "win32/faces.h"

#include <algorithm>
#include <cwctype>
#include <initializer_list>

#include "win32/dpi.h"

namespace vormaline::win32 {
namespace {

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces) {
  auto& names = *reinterpret_cast<std::vector<std::wstring>*>(faces);
  const std::wstring name = font->lfFaceName;
  if (!name.empty() && name[0] != L'@' &&
      std::find(names.begin(), names.end(), name) == names.end())
    names.push_back(name);
  return 1;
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

std::wstring FirstInstalled(const std::vector<std::wstring>& installed,
                            std::initializer_list<const wchar_t*> preferred) {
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

}  // namespace

std::vector<std::wstring> ChineseFaces() {
  std::vector<std::wstring> faces;
  HDC screen = GetDC(nullptr);
  if (!screen) return faces;
  LOGFONTW wanted{};
  wanted.lfCharSet = GB2312_CHARSET;
  EnumFontFamiliesExW(screen, &wanted, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  ReleaseDC(nullptr, screen);
  return faces;
}

Faces ChooseFaces(const std::vector<std::wstring>& installed, const std::wstring& messageFace) {
  Faces faces;
  faces.interface = Installed(installed, messageFace.c_str());
  if (faces.interface.empty()) {
    faces.interface = FirstInstalled(
        installed, {L"Microsoft YaHei UI", L"Microsoft YaHei", L"微软雅黑", L"SimSun", L"宋体",
                    L"NSimSun", L"新宋体", L"Noto Sans CJK SC", L"Source Han Sans SC",
                    L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei", L"Droid Sans Fallback"});
  }
  if (faces.interface.empty()) faces.interface = installed.empty() ? messageFace : installed[0];

  faces.song =
      FirstInstalled(installed, {L"宋体", L"SimSun", L"NSimSun", L"新宋体", L"Noto Serif CJK SC",
                                 L"Source Han Serif SC", L"AR PL UMing CN"});
  if (faces.song.empty()) {
    const auto serif = std::find_if(installed.begin(), installed.end(), SerifLike);
    faces.song = serif != installed.end() ? *serif : faces.interface;
  }
  return faces;
}

std::wstring ChoosePictureFace(const std::vector<std::wstring>& installed,
                               const std::wstring& fallback) {
  const std::wstring face = FirstInstalled(
      installed,
      {L"Noto Sans Mono CJK SC", L"Source Han Mono SC", L"NSimSun", L"新宋体", L"SimSun", L"宋体"});
  return face.empty() ? fallback : face;
}

const Faces& SystemFaces() {
  static const Faces faces = ChooseFaces(ChineseFaces(), MessageFont(kBaseDpi).lfFaceName);
  return faces;
}

}  // namespace vormaline::win32
