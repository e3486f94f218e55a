/*
 * Holds the audio page's controls: it finds the list, header and settings combos in the loaded
 * layout and fills the combos from CaConvertParams' texts. It keeps the combos, the output box and
 * the empty-list state in step with the working parameters. Lookups go through part_, so with a
 * null part they yield null and the guarded setters do nothing.
 */
#include "app/modules/audiovideo/audio/page/SPartModuleAudioUI.h"

#include "app/core/ui/UiBridge.h"
#include "app/modules/audiovideo/audio/data/CaConvertParams.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/parts/SCtrlPart.h"
#include "platform/base/WideFormat.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/host/SHostWnd.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::audiovideo {

namespace {

// Selects the first item whose data is `data`; nothing when none has it.
void SelectByData(SComboBoxEx* combo, int data) {
  if (!combo) return;
  for (int i = 0; i < combo->GetCount(); ++i) {
    if (combo->GetListBox()->GetItemData(i) == data) {
      combo->SetCurSel(i);
      return;
    }
  }
}

void Fill(SComboBoxEx* combo, const std::map<int, std::wstring>& texts, int selected) {
  if (!combo) return;
  combo->DeleteAll();
  // Items follow the map's key order with the key as item data. selected is used as an index,
  // which matches the key because the keys run from 0 without gaps; for example, level 2 is the
  // third item.
  for (const auto& [key, text] : texts) combo->AddString(text, key);
  // An out-of-range value selects nothing new.
  if (selected >= 0 && selected < combo->GetCount()) combo->SetCurSel(selected);
}

}  // namespace

SPartModuleAudioUI::SPartModuleAudioUI(tw::ui::SHostWnd& main, tw::ui::SWindow* part) : main_(main), part_(part) {
  if (auto* p = dynamic_cast<SCtrlPart*>(part_)) p->LoadSrc(L"LAYOUT:PART_AUDIO_COMPRESS");
  // Texts are keyed by their value: modes 0-1, sizes 0-8 and levels 0-2.
  for (int i = 0; i <= 1; ++i) modeTexts_[i] = CaConvertParams::GetModeText(i);
  for (int i = 0; i <= 8; ++i) sizeTexts_[i] = CaConvertParams::GetSizeText(i);
  for (int i = 0; i <= 2; ++i) levelTexts_[i] = CaConvertParams::GetLevelText(i);
  listView_ = part_ ? part_->FindChildByName2<SMCListViewEx>(L"lv_convert") : nullptr;
  header_ = part_ ? part_->FindChildByName2<tw::ui::SHeaderCtrl>(L"lv_audio_header") : nullptr;
}

tw::ui::SWindow* SPartModuleAudioUI::Find(const wchar_t* name) const {
  return part_ ? part_->FindChildByName(name) : nullptr;
}

tw::HWND SPartModuleAudioUI::MainWindow() { return main_.GetHwnd(); }

void SPartModuleAudioUI::BuildSettingsPanel(const CaConvertParams& working) {
  formatCombo_ = part_ ? part_->FindChildByName2<SComboBoxEx>(L"cbb_cmpsFormat") : nullptr;
  sizeCombo_ = part_ ? part_->FindChildByName2<SComboBoxEx>(L"com_ExpectSize") : nullptr;
  levelCombo_ = part_ ? part_->FindChildByName2<SComboBoxEx>(L"com_cmpsLevel") : nullptr;
  modeCombo_ = part_ ? part_->FindChildByName2<SComboBoxEx>(L"com_audioMode") : nullptr;
  sizeRow_ = Find(L"wnd_cmpsSize");
  levelRow_ = Find(L"wnd_cmpsLevel");
  rightPanel_ = Find(L"winAudioRight");
  if (formatCombo_) {
    formatCombo_->DeleteAll();
    // The item data 0 and 1 match the selections that OnFormatChanged maps to keeping the source
    // format and to MP3.
    formatCombo_->AddString(TrText(L"原文件格式"), 0);
    formatCombo_->AddString(L"MP3", 1);
  }
  Fill(levelCombo_, levelTexts_, working.type_compress_level);
  Fill(sizeCombo_, sizeTexts_, working.type_compress_size);
  Fill(modeCombo_, modeTexts_, working.type);
  if (formatCombo_) formatCombo_->SetCurSel(working.format.id == kCaFormatMp3 ? 1 : 0);
  // The settings column starts disabled, and ShowEmptyList enables it once files exist.
  if (rightPanel_) rightPanel_->EnableWindow(false);
}

void SPartModuleAudioUI::SetOutputPathText(const std::wstring& text) {
  // The text is kept so ShowOutputPath can redraw it when the output type or subfolder flag
  // changes.
  outputPath_ = text;
  ShowOutputPath();
}

std::wstring SPartModuleAudioUI::GetOutputPathText() { return outputPath_; }

void SPartModuleAudioUI::ShowOutputPath() {
  ShowOutputBox(Find(L"audio_output"), Find(L"edit_outpath"), outputPath_, customOutput_, withSubfolder_);
}

void SPartModuleAudioUI::SetStartButtonText(const std::wstring& text) {
  if (auto* b = Find(L"btn_start")) b->SetWindowText(text);
}

void SPartModuleAudioUI::SelectRow(int row) {
  if (listView_) listView_->SetSel(row, false);
}

void SPartModuleAudioUI::ShowEmptyList(bool empty) {
  if (auto* hint = Find(L"btnDropfile")) {
    hint->SetVisible(empty);
    hint->Invalidate();
  }
  if (auto* right = Find(L"winAudioRight")) {
    right->EnableWindow(!empty);
    right->Invalidate();
  }
}

void SPartModuleAudioUI::UpdateHeaderText() {
  if (!header_) return;
  const int count = adapter_->GetCount();
  // Five files give the translated template with %d set to 5; three spaces precede the text in
  // either case.
  header_->SetItemText(0, count > 0 ? L"   " + tw::FormatWide(TrText(L"文件名称（%d）"), count)
                                    : L"   " + TrText(L"文件名称"));
}

void SPartModuleAudioUI::RefreshSettingsView(const CaConvertParams& params) {
  if (listView_) {
    // The selection is read before the adapter is set again and restored afterwards, with row 0
    // when there was none.
    const int selected = listView_->GetSel();
    listView_->SetAdapter(adapter_);
    listView_->SetSel(selected >= 0 ? selected : 0, false);
    adapter_->Notify();
  }
  SelectByData(modeCombo_, params.type);
  // Only modes 0 and 1 have a strength row, size for 1 and level for 0; other modes leave the rows
  // and layout as they were.
  if (params.type == 0 || params.type == 1) {
    if (sizeRow_) sizeRow_->SetVisible(params.type == 1);
    if (levelRow_) levelRow_->SetVisible(params.type == 0);
    main_.UpdateLayout();
  }
  // Matching is by item data, so a value with no item leaves the old selection in place.
  SelectByData(sizeCombo_, params.type_compress_size);
  SelectByData(levelCombo_, params.type_compress_level);
  if (formatCombo_) formatCombo_->SetCurSel(params.format.id == kCaFormatMp3 ? 1 : 0);
}

}  // namespace tw::modules::audiovideo
