/*
 * Looks up, by Office kind, the page key, texts and picker filter, and the file test that kind
 * accepts.
 */
#include "app/modules/documents/office/OfficeTypeTable.h"

#include "app/modules/documents/settings/COfficeOutParam.h"
#include "app/ui/pages/MediaTypes.h"

using namespace tw::ui;

namespace tw::modules::documents {

// The statics are built on the first call, so the returned references stay valid for the rest of
// the program.
const OfficeTypeInfo& OfficeTypeOf(int officeType) {
  static const OfficeTypeInfo kWord{7, L"Word压缩", L"仅支持docx格式文件", L"Word File (*.docx)", L"*.docx"};
  static const OfficeTypeInfo kExcel{8, L"Excel压缩", L"仅支持xlsx格式文件", L"Excel File (*.xlsx)", L"*.xlsx"};
  static const OfficeTypeInfo kPowerPoint{6, L"PPT压缩", L"仅支持pptx格式文件", L"PPT File (*.pptx)", L"*.pptx"};
  static const OfficeTypeInfo kOther{9, nullptr, nullptr, nullptr, nullptr};
  switch (officeType) {
    case kOfficeWord: return kWord;
    case kOfficeExcel: return kExcel;
    case kOfficePowerPoint: return kPowerPoint;
    default: return kOther;
  }
}

// Uses the same kinds as OfficeTypeOf, so only a kind with its own table row accepts any file.
bool AcceptsOfficeFile(int officeType, const std::wstring& path) {
  switch (officeType) {
    case kOfficeWord: return IsWordFile(path);
    case kOfficeExcel: return IsExcelFile(path);
    case kOfficePowerPoint: return IsPowerPointFile(path);
    default: return false;
  }
}

}  // namespace tw::modules::documents
