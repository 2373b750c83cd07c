#include "win32/pngfile.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <vector>

namespace vormaline::win32 {
namespace {

// COM on this thread for as long as it is needed: joins the program's
// apartment when there is one (then it only counts up and down), makes one
// otherwise.
class ComScope {
 public:
  ComScope()
      : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// Rows written to the encoder at a time, converted to 24 bits on the way.
constexpr int kRowsPerWrite = 64;

HRESULT WriteFrame(IWICBitmapFrameEncode& frame, const SheetPicture& picture) {
  const UINT width = UINT(picture.Width());
  const UINT stride = (width * 3 + 3) & ~3u;
  std::vector<BYTE> rows(std::size_t(stride) * kRowsPerWrite);
  for (int top = 0; top < picture.Height(); top += kRowsPerWrite) {
    const int count = std::min(kRowsPerWrite, picture.Height() - top);
    for (int row = 0; row < count; ++row) {
      const std::uint32_t* from = picture.Pixels() + std::size_t(top + row) * width;
      BYTE* to = rows.data() + std::size_t(row) * stride;
      for (UINT x = 0; x < width; ++x) {
        to[3 * x] = BYTE(from[x]);
        to[3 * x + 1] = BYTE(from[x] >> 8);
        to[3 * x + 2] = BYTE(from[x] >> 16);
      }
    }
    const HRESULT written =
        frame.WritePixels(UINT(count), stride, UINT(stride * UINT(count)), rows.data());
    if (FAILED(written)) return written;
  }
  return S_OK;
}

HRESULT Encode(const SheetPicture& picture, IStream& stream) {
  if (picture.Empty()) return E_INVALIDARG;
  ComPtr<IWICImagingFactory> factory;
  // The first factory: Windows 7 without its platform update has no other.
  HRESULT result =
      CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER,
                       IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()));
  ComPtr<IWICBitmapEncoder> encoder;
  if (SUCCEEDED(result))
    result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out());
  if (SUCCEEDED(result)) result = encoder->Initialize(&stream, WICBitmapEncoderNoCache);
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  if (SUCCEEDED(result)) result = encoder->CreateNewFrame(frame.Out(), options.Out());
  if (SUCCEEDED(result)) result = frame->Initialize(options.Get());
  if (SUCCEEDED(result)) result = frame->SetSize(UINT(picture.Width()), UINT(picture.Height()));
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
  if (SUCCEEDED(result) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
    result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  if (SUCCEEDED(result)) result = WriteFrame(*frame.Get(), picture);
  if (SUCCEEDED(result)) result = frame->Commit();
  if (SUCCEEDED(result)) result = encoder->Commit();
  return result;
}

HRESULT LastError() {
  const DWORD error = GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// A new file beside `target`, named after it; INVALID_HANDLE_VALUE on failure.
HANDLE CreateBeside(const std::filesystem::path& target, std::wstring& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target.wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(attempt) + L".tmp";
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

HRESULT WriteAll(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return LastError();
    if (written == 0) return E_FAIL;
    done += written;
  }
  return FlushFileBuffers(file) ? S_OK : LastError();
}

}  // namespace

HRESULT EncodePng(const SheetPicture& picture, std::string& png) {
  png.clear();
  ComScope com;
  ComPtr<IStream> stream;
  HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
  if (SUCCEEDED(result)) result = Encode(picture, *stream.Get());
  STATSTG status{};
  if (SUCCEEDED(result)) result = stream->Stat(&status, STATFLAG_NONAME);
  HGLOBAL memory = nullptr;
  if (SUCCEEDED(result)) result = GetHGlobalFromStream(stream.Get(), &memory);
  if (FAILED(result)) return result;
  const void* bytes = GlobalLock(memory);
  if (!bytes) return LastError();
  png.assign(static_cast<const char*>(bytes), std::size_t(status.cbSize.QuadPart));
  GlobalUnlock(memory);
  return S_OK;
}

std::wstring SavePng(const SheetPicture& picture, const std::filesystem::path& target) {
  std::string png;
  if (const HRESULT encoded = EncodePng(picture, png); FAILED(encoded)) return ErrorText(encoded);
  std::wstring temporary;
  HANDLE file = CreateBeside(target, temporary);
  if (file == INVALID_HANDLE_VALUE) return ErrorText(LastError());
  HRESULT result = WriteAll(file, png);
  if (!CloseHandle(file) && SUCCEEDED(result)) result = LastError();
  if (SUCCEEDED(result) && !MoveFileExW(temporary.c_str(), target.c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    result = LastError();
  }
  if (FAILED(result)) {
    DeleteFileW(temporary.c_str());
    return ErrorText(result);
  }
  return {};
}

std::wstring ErrorText(HRESULT error) {
  const DWORD code = HRESULT_FACILITY(error) == FACILITY_WIN32 ? HRESULT_CODE(error) : DWORD(error);
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && std::iswspace(text.back())) text.pop_back();
  wchar_t number[16];
  std::swprintf(number, 16, L"0x%08lX", static_cast<unsigned long>(error));
  return text.empty() ? std::wstring(number) : text + L" (" + number + L")";
}

}  // namespace vormaline::win32
