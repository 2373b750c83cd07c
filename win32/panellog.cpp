// Built with or without the panel: the program's run records a panel that
// could not be made whichever factory it was given.

#include <windows.h>

#include <cstdio>
#include <fstream>

#include "text/gb18030.h"
#include "win32/webpanel.h"

namespace vormaline::win32 {

void RecordPanelFailure(const std::filesystem::path& logFile, std::wstring_view reason) {
  const std::wstring line = L"vormaline: going on without the web panel: " + std::wstring(reason);
  OutputDebugStringW((line + L"\n").c_str());
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond);
  std::ofstream log(logFile, std::ios::binary | std::ios::app);
  const std::u16string text(line.begin(), line.end());
  log << stamp << gb18030::ToUtf8(gb18030::FromUtf16(text)) << "\r\n";
}

}  // namespace vormaline::win32
