/*
 * Decodes PNG bytes held in memory into 32-bit pixels through the Windows Imaging Component, so
 * tests can compare them with what was drawn. DecodePng runs one chain of calls: factory, memory
 * stream, PNG decoder, first frame, then a converter to BGRA. Each step runs only if every earlier
 * one succeeded, so the first failure skips the rest and leaves ok false. The pixels land in
 * DecodedPicture, which Pixel indexes row by row.
 */
#pragma once

// Reads PNG bytes back through the Windows Imaging Component, as a reader of
// the clipboard or of a saved file would.

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vormaline::test {

struct DecodedPicture {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // top-down, 0xAARRGGBB
  // Row-major indexing: in a picture 10 wide, (2, 1) is element 12. Nothing checks bounds, so
  // callers keep x below width and y below height.
  std::uint32_t Pixel(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

inline DecodedPicture DecodePng(const std::string& png) {
  DecodedPicture picture;
  // COM may already be initialised on this thread, and S_FALSE still counts as success and is
  // balanced at the end. A failing result is only kept so that the matching CoUninitialize is
  // skipped.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  HRESULT result = CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
  if (SUCCEEDED(result)) result = factory->CreateStream(&stream);
  if (SUCCEEDED(result))
    result = stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(png.data())),
                                          DWORD(png.size()));
  if (SUCCEEDED(result))
    result = factory->CreateDecoderFromStream(stream, &GUID_ContainerFormatPng,
                                              WICDecodeMetadataCacheOnDemand, &decoder);
  if (SUCCEEDED(result)) result = decoder->GetFrame(0, &frame);
  if (SUCCEEDED(result)) result = factory->CreateFormatConverter(&converter);
  if (SUCCEEDED(result))
    result = converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0, WICBitmapPaletteTypeCustom);
  UINT width = 0, height = 0;
  if (SUCCEEDED(result)) result = converter->GetSize(&width, &height);
  if (SUCCEEDED(result)) {
    picture.width = int(width);
    picture.height = int(height);
    picture.pixels.resize(std::size_t(width) * height);
    // The stride is width * 4 because the converter gives four bytes per pixel, and the buffer
    // size passed is the whole vector in bytes.
    result = converter->CopyPixels(nullptr, width * 4, UINT(picture.pixels.size() * 4),
                                   reinterpret_cast<BYTE*>(picture.pixels.data()));
  }
  picture.ok = SUCCEEDED(result);
  // Releases in reverse order of creation; the null entries are objects whose step was never
  // reached.
  for (IUnknown* object :
       std::initializer_list<IUnknown*>{converter, frame, decoder, stream, factory})
    if (object) object->Release();
  if (SUCCEEDED(com)) CoUninitialize();
  return picture;
}

}  // namespace vormaline::test
