#pragma once
// One usage event: "window", "button", "type" and the details in "ext_data".
#include <string>

#include "app/core/maker/CjJsonCpp.h"

namespace tw::core {

class CCodeData : public CjJsonCpp {
 public:
  void SetWindow(const std::wstring& value) { SetValue(L"window", value); }
  void SetButton(const std::wstring& value) { SetValue(L"button", value); }
  void SetType(const std::wstring& value) { SetValue(L"type", value); }
  void SetExtData(const std::wstring& key, const std::wstring& value) { extData.SetValue(key, value); }

  std::string ToString() const override;

 private:
  CjJsonCpp extData;
};

}  // namespace tw::core
