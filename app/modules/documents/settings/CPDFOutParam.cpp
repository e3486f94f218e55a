/*
 * Reads and writes the PDF page's settings as the single section of its file through CDocOutParam,
 * and labels usage reports as PDF.
 */
#include "app/modules/documents/settings/CPDFOutParam.h"

#include "app/core/files/AppFolders.h"

using namespace tw::core;

namespace tw::modules::documents {

namespace {
constexpr wchar_t kSection[] = L"PDF";
}

std::wstring CPDFOutParam::DefaultPath() { return GetDataDir() + L"module-pdf/config.ini"; }

// Loading here means a new object already holds the file's values.
CPDFOutParam::CPDFOutParam(const std::wstring& path) : CDocOutParam(L"module-pdf", path) { Load(); }

void CPDFOutParam::Load() { LoadSection(kSection); }

bool CPDFOutParam::Save() { return SaveSection(kSection); }

void CPDFOutParam::ReportUsage(const std::wstring& button) const { Report(button, L"PDF"); }

}  // namespace tw::modules::documents
