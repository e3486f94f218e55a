#pragma once
// The view half of the image page: the layout, the list adapter and the
// settings panel on the right (compression modes, their values and the
// output folder). The panel has no state of its own: it shows and edits the
// business object's working settings, mirroring each change into the
// settings file's record (the output-path choice excepted). UI thread only.
#include <map>
#include <memory>
#include <string>

#include "app/modules/imagegif/image/CiAdapterList.h"
#include "app/ui/pages/ICompressPart.h"

namespace tw::ui {
class SHostWnd;
class SWindow;
}  // namespace tw::ui

namespace tw::modules::imagegif {

struct CiCmpsParam;

class CiBllMain;

inline constexpr int kImageModule = 1;

class SPartMoudleImageUi : public ui::ICompressPart {
 public:
  // Bounds of the number edits.
  static constexpr int kMaxRatio = 100;
  static constexpr int kMaxPixels = 49999;
  static constexpr float kMaxMegabytes = 4095;

  SPartMoudleImageUi(tw::ui::SHostWnd& main, tw::ui::SWindow* part, CiBllMain& bll);

  // Combo boxes, column widths; once, from the first OnInit.
  void BuildPanel();
  // Shows the settings: the mode's radio and window, the values.
  void ShowSettings(const CiCmpsParam& settings);
  // Subscribes the panel's handlers; once, from the first OnInit.
  void SubscribePanel();
  // The step buttons' and output radios' first state.
  void InitialEnabling();

  CiAdapterList& Adapter() { return *adapter_; }
  tw::ui::SWindow* Find(const wchar_t* name) const;

 protected:
  tw::ui::SHostWnd& main_;
  tw::ui::SWindow* part_;
  CiBllMain& bll_;
  std::shared_ptr<CiAdapterList> adapter_;
  std::map<int, std::wstring> qualityNames_;
  // The output folder as the page shows it in custom mode, and whether the
  // files go into a "TollwickZip" subfolder.
  std::wstring outputFolder_;
  bool withSubfolder_ = false;
  void ShowOutputFolder();

 private:
  void Store(int CiCmpsParam::*field, int value);
  // A typed number corrected into [1, max] (rewritten when it changed) and
  // its step buttons enabled by where it stands.
  int CorrectNumberEdit(const wchar_t* edit, const wchar_t* up, const wchar_t* down, int max);
  void OnRatioQualityChanged();
  void OnSizeRatioChanged();
  void OnPixelChanged(const wchar_t* edit, const wchar_t* up, const wchar_t* down, int CiCmpsParam::*field);
  // Writes the number ± 1 into the edit, whose change handler then clamps
  // and stores it: a step never stores 0.
  void Step(const wchar_t* edit, int delta);
  void OnTargetSizeChanged();
  void OnModeClicked(tw::ui::SWindow* radio);
  void OnOutputType(int type);
  void EnableSteps(const wchar_t* up, const wchar_t* down, int value, int max);
};

}  // namespace tw::modules::imagegif
