#pragma once
// What differs between the Word, Excel and PowerPoint pages.
#include <string>

namespace tw::modules::documents {

struct OfficeTypeInfo {
  int pageKey;               // module index: 7 Word, 8 Excel, 6 PowerPoint, 9 any other kind
  const wchar_t* title;      // null: the layout's text stays
  const wchar_t* hint;
  const wchar_t* filterName;  // null: no file picker
  const wchar_t* filterPattern;
};

const OfficeTypeInfo& OfficeTypeOf(int officeType);
// The kind's type test; any other kind accepts nothing.
bool AcceptsOfficeFile(int officeType, const std::wstring& path);

}  // namespace tw::modules::documents
