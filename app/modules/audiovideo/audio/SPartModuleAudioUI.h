#pragma once
// The view half of the audio page: the list adapter, the page's controls
// found in its layout, the settings column filled from the working settings,
// and the small view operations the business object calls to change what the
// page shows. UI thread only.
#include <map>
#include <memory>
#include <string>

#include "app/modules/audiovideo/audio/CAdapterFileList.h"
#include "app/ui/pages/ICompressPart.h"

namespace tw::ui {
class SHostWnd;
class SWindow;
class SHeaderCtrl;
}  // namespace tw::ui

namespace tw::shell {

class SComboBoxEx;
class SMCListViewEx;
struct CaConvertParams;

class SPartModuleAudioUI : public ICompressPart {
 public:
  // Loads the page's layout into `part`.
  SPartModuleAudioUI(tw::ui::SHostWnd& main, tw::ui::SWindow* part);

  // Once, on the first show: finds the controls and fills the settings column.
  void BuildSettingsPanel(const CaConvertParams& working);
  // The combos and the strength row from the settings.
  void ShowParams(const CaConvertParams& params);
  void SetOutputPathText(const std::wstring& text);
  std::wstring GetOutputPathText() const;
  void SetStartButtonText(const std::wstring& text);
  // Rows redrawn, then `row` selected without events (-1 none).
  void RefreshRowsAndSelect(int row);
  // The drop hint over an empty list, the settings column only with files.
  void ShowListState(bool hasFiles);
  // The first header item: "   文件名称（%d）" with the count, or "   文件名称".
  void UpdateHeaderText();
  // The list view takes the adapter again, keeps its selected row (row 0
  // when none) and redraws.
  void RebindList();

  tw::ui::SHostWnd& MainWnd() const { return main_; }
  tw::HWND MainHwnd() const;
  CAdapterFileList& Adapter() { return *adapter_; }
  tw::ui::SWindow* Find(const wchar_t* name) const;

 protected:
  tw::ui::SHostWnd& main_;
  tw::ui::SWindow* part_;
  std::shared_ptr<CAdapterFileList> adapter_ = std::make_shared<CAdapterFileList>();
  SMCListViewEx* listView_ = nullptr;
  SComboBoxEx* formatCombo_ = nullptr;
  SComboBoxEx* modeCombo_ = nullptr;
  SComboBoxEx* levelCombo_ = nullptr;
  SComboBoxEx* sizeCombo_ = nullptr;
  tw::ui::SWindow* sizeRow_ = nullptr;
  tw::ui::SWindow* levelRow_ = nullptr;
  tw::ui::SWindow* rightPanel_ = nullptr;
  tw::ui::SHeaderCtrl* header_ = nullptr;
  std::map<int, std::wstring> modeTexts_;
  std::map<int, std::wstring> sizeTexts_;
  std::map<int, std::wstring> levelTexts_;
};

}  // namespace tw::shell
