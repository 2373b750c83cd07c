// Everything the import check must refuse, in one console program: it is
// linked to winpthreads' DLL, imports a scaling function from Windows 10 and
// one from shcore.dll, and asks for Windows 10 as its minimum.
#include <pthread.h>
#include <shellscalingapi.h>
#include <windows.h>

int main() {
  UINT x = 0;
  UINT y = 0;
  GetDpiForMonitor(MonitorFromPoint(POINT{}, MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &x, &y);
  return static_cast<int>(GetDpiForWindow(GetDesktopWindow()) + x) + (pthread_self() == 0);
}
