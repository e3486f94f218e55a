/*
 * Keeps the Word, Excel and PowerPoint settings in one file through CDocOutParam, and picks the
 * section from the stored kind. Load records the kind and reads that section, and Save writes the
 * section of the stored or the given kind. The destructor saves under whichever kind was stored
 * last.
 */
#include "app/modules/documents/settings/COfficeOutParam.h"

#include "app/core/files/AppFolders.h"

using namespace tw::core;

namespace tw::modules::documents {

namespace {
// Any other value, including 0, yields null. With null, Load reads nothing and Save returns false.
const wchar_t* SectionOf(int kind) {
  switch (kind) {
    case kOfficeWord: return L"WORD";
    case kOfficeExcel: return L"EXCEL";
    case kOfficePowerPoint: return L"POWERPOINT";
    default: return nullptr;
  }
}
}  // namespace

std::wstring COfficeOutParam::DefaultPath() { return GetDataDir() + L"module-office/config.ini"; }

COfficeOutParam::COfficeOutParam(const std::wstring& path) : CDocOutParam(L"module-office", path) {}

COfficeOutParam::~COfficeOutParam() { Save(); }

void COfficeOutParam::Load(int kind) {
  type = kind;
  if (const wchar_t* name = SectionOf(kind)) LoadSection(name);
}

bool COfficeOutParam::Save(int kind) {
  // Save(0) keeps the stored kind, so after Load(2) it writes EXCEL. A nonzero kind replaces it:
  // Save(3) writes POWERPOINT, and later saves follow it.
  if (kind != 0 || type == 0) type = kind;
  const wchar_t* name = SectionOf(type);
  return name && SaveSection(name);
}

void COfficeOutParam::ReportUsage(const std::wstring& button) const {
  const wchar_t* module = type == kOfficeWord ? L"Word" : type == kOfficeExcel ? L"Excel" : type == kOfficePowerPoint ? L"PPT" : L"Office";
  Report(button, module);
}

}  // namespace tw::modules::documents
