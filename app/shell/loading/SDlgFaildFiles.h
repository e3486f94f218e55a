#pragma once
// Tells the user which inputs were not taken ("LAYOUT:XML_FAILEDFILES"): a
// message line, the names in a list (each whole in its tooltip, cut with an
// ellipsis in its row), "btn_ok" (Enter, code 1), the close button (Esc and
// WM_CLOSE, code 8), and "btn_no", which opens the contact page and leaves
// the dialog open.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/loading/CPFaildFilesAdapter.h"
#include "app/ui/windows/SDlgBase.h"

namespace tw::shell {

class SDlgFaildFiles : public ui::SDlgBase {
 public:
  // An empty message shows the count of names instead. The texts come
  // translated; ok and contact replace the layout's buttons only where they
  // differ from the translations of "确认" and "联系客服".
  SDlgFaildFiles(std::vector<std::wstring> names, std::wstring message, std::wstring title, std::wstring okText,
                 std::wstring contactText);
  ~SDlgFaildFiles() override;

  // What "btn_no" runs; without one it does nothing.
  void SetContactAction(std::function<void()> action) { contact_ = std::move(action); }
  const std::vector<std::wstring>& Names() const { return names_; }
  // The list's adapter once the dialog is initialised.
  const std::shared_ptr<CPFaildFilesAdapter>& Adapter() const { return adapter_; }

  void OnEvent(tw::ui::EventArgs& evt) override;

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  void BuildContent();

  std::vector<std::wstring> names_;
  std::wstring message_;
  std::wstring title_;
  std::wstring okText_;
  std::wstring contactText_;
  std::shared_ptr<CPFaildFilesAdapter> adapter_;
  std::function<void()> contact_;
};

}  // namespace tw::shell
