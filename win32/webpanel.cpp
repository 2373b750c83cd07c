/*
 * Embeds a COM web browser control in a child host window and hands it its settings.
 * WebBrowserPanels starts a thread on construction that loads the control's server library, as
 * named in the registry. Available joins that thread, then checks that the class is registered and
 * that its class object can be had. Create makes the host window, stores a Host (a Site plus the
 * IWebBrowser2 reference) in the window's user data, creates the control, gives it the Site,
 * activates it in place and applies the settings. The host's window procedure passes focus and
 * size on to the control, lets the control go on WM_DESTROY and frees the Host and its Site on
 * WM_NCDESTROY.
 */
#include "win32/webpanel.h"

#include <exdisp.h>
#include <ole2.h>
#include <oleidl.h>

#include <cstdio>

#include "win32/widetext.h"

namespace vormaline::win32 {
namespace {

// The same name registers and creates the host and lets BrowserOf tell a host window from any
// other window.
constexpr wchar_t kHostClass[] = L"VormalineWebPanelHost";

// The code is written as eight hex digits after the text, e.g. E_NOINTERFACE gives "…
// (0x80004002)"; 16 units hold the 10 characters and the terminator.
std::wstring Reason(std::wstring_view what, HRESULT result) {
  wchar_t code[16];
  std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(result));
  return std::wstring(what) + L" (" + code + L")";
}

// The control's in-place site, frame and container window in one: the host
// window is all three. It answers only what an in-place control asks of its
// container; menus, borders, status text and undo are not offered.
class Site : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
 public:
  explicit Site(HWND host) : host_(host) {}

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    // Each interface the control asks for resolves to this one object, cast to the base whose
    // table it needs. IUnknown always comes through IOleClientSite, so the object's identity stays
    // the same whichever pointer is asked.
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
      *object = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
      *object = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
      *object = static_cast<IOleInPlaceFrame*>(this);
    } else {
      return E_NOINTERFACE;
    }
    // A pointer handed out carries a reference that the caller releases.
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  // The destructor is private, so the last Release is the only way the Site goes.
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow, for the site and the frame alike
  STDMETHODIMP GetWindow(HWND* window) override {
    // The host is the window for the site and for the frame alike.
    if (!window) return E_POINTER;
    *window = host_;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  // The frame handed out is this object, with a reference for the caller to release. No separate
  // document window is offered. The position and the clip are both the host's whole client area,
  // and no accelerators are offered.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    if (frame) {
      *frame = this;
      AddRef();
    }
    if (document) *document = nullptr;
    if (position) GetClientRect(host_, position);
    if (clip) GetClientRect(host_, clip);
    if (info) {
      info->fMDIApp = FALSE;
      info->hwndFrame = host_;
      info->haccel = nullptr;
      info->cAccelEntries = 0;
    }
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }

  // IOleInPlaceFrame
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE: the key is no accelerator of the frame, so the control handles it.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 private:
  virtual ~Site() = default;

  HWND host_;
  // The first reference is the Host's, released in WM_NCDESTROY.
  ULONG references_ = 1;
};

// The host window's state: its site and the one reference to the control.
struct Host {
  Site* site = nullptr;
  // Null until Create has the control, and again after Detach.
  IWebBrowser2* browser = nullptr;
};

// Null before Create stores the Host, so this is null for the messages sent during
// CreateWindowExW. It is also null after WM_NCDESTROY clears it.
Host* HostOf(HWND window) {
  return reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Runs `verb` on the control in the host's client area.
void DoVerb(HWND window, Host& host, LONG verb) {
  // Does nothing when the control gives no IOleObject.
  IOleObject* object = nullptr;
  if (FAILED(host.browser->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) {
    return;
  }
  RECT client;
  GetClientRect(window, &client);
  object->DoVerb(verb, nullptr, static_cast<IOleClientSite*>(host.site), 0, window, &client);
  object->Release();
}

// The control's own window in the host, once it is in place.
HWND ControlWindow(Host& host) {
  // Null when the control gives no IOleInPlaceObject or has no window yet.
  IOleInPlaceObject* inPlace = nullptr;
  if (FAILED(host.browser->QueryInterface(IID_IOleInPlaceObject,
                                          reinterpret_cast<void**>(&inPlace)))) {
    return nullptr;
  }
  HWND window = nullptr;
  if (FAILED(inPlace->GetWindow(&window))) window = nullptr;
  inPlace->Release();
  return window;
}

// Takes the control out of its place and lets it go: its one reference,
// released once.
void Detach(Host& host) {
  // The null check makes a second call harmless. Close comes first, then SetClientSite(nullptr),
  // so that the control drops its hold on the Site before the host's reference goes.
  if (!host.browser) return;
  IOleObject* object = nullptr;
  if (SUCCEEDED(host.browser->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) {
    object->Close(OLECLOSE_NOSAVE);
    object->SetClientSite(nullptr);
    object->Release();
  }
  host.browser->Release();
  host.browser = nullptr;
}

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Host* host = HostOf(window);
  switch (message) {
    case WM_SETFOCUS:
      // The host itself takes no keys: the control does, once it is active
      // for the user; a control that leaves the focus where it was gets it
      // on its own window.
      if (host && host->browser) {
        // UI activation lets the control take keys.
        DoVerb(window, *host, OLEIVERB_UIACTIVATE);
        // The focus is still on the host only if the control left it there.
        if (GetFocus() == window) {
          if (HWND control = ControlWindow(*host)) SetFocus(control);
        }
      }
      return 0;
    case WM_SIZE:
      if (host && host->browser) {
        IOleInPlaceObject* inPlace = nullptr;
        if (SUCCEEDED(host->browser->QueryInterface(IID_IOleInPlaceObject,
                                                    reinterpret_cast<void**>(&inPlace)))) {
          // The low and high words of lParam are the new client width and height, used as both the
          // position and the clip.
          RECT client{0, 0, LOWORD(lParam), HIWORD(lParam)};
          inPlace->SetObjectRects(&client, &client);
          inPlace->Release();
        }
      }
      return 0;
    case WM_DESTROY:
      // Done while the window still exists, so the control leaves its place before its parent
      // goes.
      if (host) Detach(*host);
      return 0;
    case WM_NCDESTROY:
      if (host) {
        // The user data is cleared first, so any later message finds no Host. Releasing the Site
        // drops the Host's reference.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        host->site->Release();
        delete host;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A class already registered for this instance is reused, so a second Create does not fail on
// registering again.
bool RegisterHostClass(HINSTANCE instance) {
  WNDCLASSEXW hostClass{};
  hostClass.cbSize = sizeof hostClass;
  if (GetClassInfoExW(instance, kHostClass, &hostClass)) return true;
  hostClass.lpfnWndProc = HostProcedure;
  hostClass.hInstance = instance;
  hostClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  hostClass.lpszClassName = kHostClass;
  return RegisterClassExW(&hostClass) != 0;
}

// The class's entry in the registry, without loading its server.
// The library that serves `control`, as the registry names it; empty when it
// names none.
std::wstring ServerLibrary(const CLSID& control) {
  // A braced GUID is 38 characters plus the terminator. StringFromGUID2 returns 0 when the buffer
  // is too small.
  wchar_t text[40];
  if (!StringFromGUID2(control, text, 40)) return {};
  const std::wstring key = std::wstring(L"CLSID\\") + text + L"\\InprocServer32";
  std::wstring library(MAX_PATH, L'\0');
  // The size is in bytes both ways. A value longer than MAX_PATH fails the call and gives an empty
  // name.
  DWORD bytes = DWORD(library.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, library.data(),
                   &bytes) != ERROR_SUCCESS) {
    return {};
  }
  // Cut to the bytes written, then trailing terminators are stripped.
  library.resize(bytes / sizeof(wchar_t));
  while (!library.empty() && library.back() == L'\0') library.pop_back();
  return library;
}

// Only checks that the class's key exists under HKEY_CLASSES_ROOT; its server is not loaded.
bool ClassRegistered(const CLSID& control) {
  LPOLESTR text = nullptr;
  if (FAILED(StringFromCLSID(control, &text))) return false;
  const std::wstring key = std::wstring(L"CLSID\\") + text;
  CoTaskMemFree(text);
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(opened);
  return true;
}

VARIANT_BOOL Flag(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

// The settings as the control takes them. What the control makes of them
// (a refused zoom before its first page, a page that does not load) is not
// examined: the panel shows whatever it shows.
void Apply(IWebBrowser2& browser, const WebPanelSettings& settings) {
  // The results of these calls are not checked.
  browser.put_Offline(Flag(settings.offline));
  browser.put_Silent(Flag(settings.silent));
  VARIANT zoom;
  VariantInit(&zoom);
  zoom.vt = VT_I4;
  zoom.lVal = ClampedTextSize(settings.textSize);
  browser.ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &zoom, nullptr);
  if (settings.address.empty()) return;
  // The address is converted from GBK to UTF-16 and put in a BSTR, which is freed after Navigate.
  BSTR address = SysAllocString(WideFromGbk(settings.address).c_str());
  VARIANT empty;
  // One VT_EMPTY serves for the flags, the target frame, the post data and the headers.
  VariantInit(&empty);
  browser.Navigate(address, &empty, &empty, &empty, &empty);
  SysFreeString(address);
}

}  // namespace

WebBrowserPanels::WebBrowserPanels(const CLSID& control) : control_(control) {
  // Capturing `control` by value keeps the thread independent of the caller's argument.
  preload_ = std::thread([control] {
    // Left loaded: the class object and the control come from it.
    if (const std::wstring library = ServerLibrary(control); !library.empty())
      LoadLibraryExW(library.c_str(), nullptr, 0);
  });
}

WebBrowserPanels::~WebBrowserPanels() {
  // Joined here because a std::thread still joinable at destruction ends the program.
  if (preload_.joinable()) preload_.join();
}

bool WebBrowserPanels::Available() {
  // The preload is finished before COM looks for the server. Later calls find the thread already
  // joined.
  if (preload_.joinable()) preload_.join();
  if (!ClassRegistered(control_)) return false;
  IClassFactory* factory = nullptr;
  if (FAILED(CoGetClassObject(control_, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                              reinterpret_cast<void**>(&factory)))) {
    return false;
  }
  // Getting the class object is proof enough that the server loads; the object is not kept.
  factory->Release();
  return true;
}

HWND WebBrowserPanels::Create(const WebPanelSettings& settings, HWND parent, const RECT& place) {
  // The host class is registered against the parent's module.
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  if (!RegisterHostClass(instance)) {
    failure_ = Reason(L"the panel's host window class cannot be registered",
                      HRESULT_FROM_WIN32(GetLastError()));
    return nullptr;
  }
  HWND window = CreateWindowExW(0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                place.left, place.top, place.right - place.left,
                                place.bottom - place.top, parent, nullptr, instance, nullptr);
  if (!window) {
    failure_ =
        Reason(L"the panel's host window cannot be created", HRESULT_FROM_WIN32(GetLastError()));
    return nullptr;
  }
  // The Host exists only after the window does, so creation messages see none. If a later step
  // fails, DestroyWindow frees it through WM_DESTROY and WM_NCDESTROY.
  auto* host = new Host{new Site(window), nullptr};
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));

  IOleObject* object = nullptr;
  HRESULT result = CoCreateInstance(control_, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    reinterpret_cast<void**>(&object));
  if (FAILED(result)) {
    failure_ = Reason(L"the WebBrowser control cannot be created", result);
    DestroyWindow(window);
    return nullptr;
  }
  // The pointer stored here is the Host's one reference. If SetClientSite then fails, destroying
  // the window releases it.
  result = object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&host->browser));
  if (SUCCEEDED(result)) result = object->SetClientSite(static_cast<IOleClientSite*>(host->site));
  object->Release();
  if (SUCCEEDED(result)) {
    RECT client;
    GetClientRect(window, &client);
    IOleObject* embedded = nullptr;
    // The result is not checked: a null `embedded` becomes E_NOINTERFACE below.
    host->browser->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&embedded));
    result = embedded
                 ? embedded->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                                    static_cast<IOleClientSite*>(host->site), 0, window, &client)
                 : E_NOINTERFACE;
    if (embedded) embedded->Release();
  }
  if (FAILED(result)) {
    failure_ = Reason(L"the WebBrowser control cannot be embedded", result);
    DestroyWindow(window);
    return nullptr;
  }
  // The settings go in only once the control is active in place.
  Apply(*host->browser, settings);
  // Cleared so that the failure reported is that of the last Create only.
  failure_.clear();
  return window;
}

IWebBrowser2* BrowserOf(HWND host) {
  wchar_t name[64] = {};
  // The class name is checked before the user data is read, so another window's data is never
  // taken for a Host. A longer name is cut at 64 units and does not match.
  if (!host || !GetClassNameW(host, name, 64) || lstrcmpW(name, kHostClass) != 0) return nullptr;
  const Host* state = HostOf(host);
  return state ? state->browser : nullptr;
}

}  // namespace vormaline::win32
