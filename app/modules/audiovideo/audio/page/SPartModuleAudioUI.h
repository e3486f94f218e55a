#pragma once
// The view half of the audio page: the list adapter, the page's controls
// found in its layout, the settings column filled from the working settings,
// and the small view operations the business object calls to change what the
// page shows. UI thread only.
#include <map>
#include <memory>
#include <string>

#include "app/modules/audiovideo/audio/page/CAdapterFileList.h"
#include "app/modules/audiovideo/audio/page/ICaPageView.h"
#include "app/ui/pages/ICompressPart.h"

namespace tw::ui {
class SComboBoxEx;
class SMCListViewEx;

class SHostWnd;
class SWindow;
class SHeaderCtrl;
}  // namespace tw::ui

namespace tw::modules::audiovideo {

struct CaConvertParams;

class SPartModuleAudioUI : public ui::ICompressPart, public ICaPageView {
 public:
  // Loads the page's layout into `part`.
  SPartModuleAudioUI(tw::ui::SHostWnd& main, tw::ui::SWindow* part);

  // Once, on the first show: finds the controls and fills the settings column.
  void BuildSettingsPanel(const CaConvertParams& working);
  // The first header item: "   文件名称（%d）" with the count, or "   文件名称".
  void UpdateHeaderText();

  tw::HWND MainWindow() override;
  void NotifyRowsChanged() override { adapter_->Notify(); }
  void SelectRow(int row) override;
  void ShowEmptyList(bool empty) override;
  void SetStartButtonText(const std::wstring& text) override;
  void SetOutputPathText(const std::wstring& text) override;
  std::wstring GetOutputPathText() override;
  void RefreshSettingsView(const CaConvertParams& working) override;
  void SetCloseReady() override { closeReady = true; }

  tw::ui::SHostWnd& MainWnd() const { return main_; }
  CAdapterFileList& Adapter() { return *adapter_; }
  tw::ui::SWindow* Find(const wchar_t* name) const;

 protected:
  tw::ui::SHostWnd& main_;
  tw::ui::SWindow* part_;
  std::shared_ptr<CAdapterFileList> adapter_ = std::make_shared<CAdapterFileList>();
  ui::SMCListViewEx* listView_ = nullptr;
  ui::SComboBoxEx* formatCombo_ = nullptr;
  ui::SComboBoxEx* modeCombo_ = nullptr;
  ui::SComboBoxEx* levelCombo_ = nullptr;
  ui::SComboBoxEx* sizeCombo_ = nullptr;
  tw::ui::SWindow* sizeRow_ = nullptr;
  tw::ui::SWindow* levelRow_ = nullptr;
  tw::ui::SWindow* rightPanel_ = nullptr;
  tw::ui::SHeaderCtrl* header_ = nullptr;
  std::map<int, std::wstring> modeTexts_;
  std::map<int, std::wstring> sizeTexts_;
  std::map<int, std::wstring> levelTexts_;
  // The output folder as shown in custom mode; whether the files go there
  // (else beside their sources) and into a "TollwickZip" subfolder.
  std::wstring outputPath_;
  bool customOutput_ = false;
  bool withSubfolder_ = false;
  void ShowOutputPath();
};

}  // namespace tw::modules::audiovideo
