#pragma once
// Which files the pages take, by extension alone (nothing is opened): the
// video input formats with the picker's filters built from them, and the
// one-type tests of the Office, PDF and GIF pages. Safe from any thread.
#include <string>
#include <vector>

#include "platform/ui/host/IFilePicker.h"

namespace tw::ui {

// Every pattern of every video row without its "*.", in table order (30).
std::vector<std::wstring> ListVideoExtensions();
bool IsSupportedVideoFile(const std::wstring& path);
// "All Supported Formats File (...)" first, then one filter per row (24).
const std::vector<tw::ui::FileFilter>& GetVideoFileFilters();

// The extension after the last dot of the last component, without the dot.
std::wstring PathExtension(const std::wstring& path);

bool IsWordFile(const std::wstring& path);        // docx
bool IsExcelFile(const std::wstring& path);       // xlsx
bool IsPowerPointFile(const std::wstring& path);  // pptx
bool IsPdfFile(const std::wstring& path);
bool IsGifFile(const std::wstring& path);

}  // namespace tw::ui
