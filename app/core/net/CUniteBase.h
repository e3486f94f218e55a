#pragma once
// Holder of an error text and an info text, shared by the HTTP requests and
// the updater's command-line builder.
#include <string>

namespace tw::core {

class CUniteBase {
 public:
  virtual ~CUniteBase() = default;
  virtual void Init() {}
  virtual const std::wstring& GetErrorText() const { return errorText; }
  virtual void ClearErrorText() { errorText.clear(); }
  virtual const std::wstring& GetInfoText() const { return infoText; }
  virtual void ClearInfoText() { infoText.clear(); }

 protected:
  void SetErrorText(const std::wstring& text) { errorText = text; }
  void SetInfoText(const std::wstring& text) { infoText = text; }

 private:
  std::wstring errorText;
  std::wstring infoText;
};

}  // namespace tw::core
