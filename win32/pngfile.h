#pragma once

// A sheet's picture as PNG through the Windows Imaging Component, in memory
// for the clipboard and into a file for the save.

#include <windows.h>

#include <filesystem>
#include <string>

#include "win32/sheetpicture.h"

namespace vormaline::win32 {

// The picture's PNG bytes, 24 bits per pixel; the failure's code otherwise.
HRESULT EncodePng(const SheetPicture& picture, std::string& png);

// Writes the picture as PNG to `target` through a new file beside it renamed
// over it, so that a failed save leaves an existing target as it was and no
// file of its own behind. Empty on success, else the reason, as the system
// words it.
std::wstring SavePng(const SheetPicture& picture, const std::filesystem::path& target);

// The system's wording of a failure (HRESULT or a Win32 error as an HRESULT).
std::wstring ErrorText(HRESULT error);

}  // namespace vormaline::win32
