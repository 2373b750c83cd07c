#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>

#include "settings/location.h"
#include "ui/systemclock.h"
#include "win32/program.h"
#include "win32/webpanel.h"
#include "win32/win32services.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
#if VORMALINE_WEB_PANEL
  // The web panel's control is embedded through OLE; COM comes with it, which
  // ShellExecuteW may need to hand a link to a shell extension.
  OleInitialize(nullptr);
  vormaline::win32::WebBrowserPanels webBrowser;
  vormaline::win32::WebPanelFactory* panels = &webBrowser;
#else
  // ShellExecuteW may hand a link to a shell extension that needs COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  vormaline::win32::WebPanelFactory* panels = nullptr;
#endif
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  const std::filesystem::path programDir = vormaline::win32::ProgramFolder();
  SetCurrentDirectoryW(programDir.c_str());
  // Beside the program when this user may keep it there, else in %APPDATA%;
  // decided once, for the whole run.
  const vormaline::SettingsPlace place =
      vormaline::ChooseSettingsPlace(programDir, vormaline::SettingsEnvironment::FromProcess());

  vormaline::SystemClock clock;
  vormaline::win32::Win32Clipboard clipboard;
  vormaline::win32::ShellLinkOpener links;
  vormaline::win32::Win32MessageBox messages;
  vormaline::win32::Win32SaveDialog saveDialog;
  vormaline::Services services{clock, clipboard, links, messages};
  vormaline::win32::PictureServices pictures{clipboard, saveDialog};
  int exitCode = -1;
  {
    vormaline::win32::Program program(instance, services, pictures, place, panels);
    if (program.Start()) exitCode = program.Run();
  }
#if VORMALINE_WEB_PANEL
  OleUninitialize();
#endif
  return exitCode;
}
