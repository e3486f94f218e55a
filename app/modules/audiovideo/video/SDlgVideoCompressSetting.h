#pragma once
// One listed video's own settings: its mode and target video bit rate (by
// percent slider or typed kbit/s) with the expected output size. Confirming
// writes mode, rate and percent into the item and ends with 1; the caller
// then starts the item. Closing changes nothing. UI thread only.
#include <cstdint>

#include "app/ui/windows/SDlgBase.h"

namespace tw::ui {
class CPInfoItem;

class SSliderBar;
}

namespace tw::modules::audiovideo {

class SDlgVideoCompressSetting : public ui::SDlgBase {
 public:
  // `suggested`: the rate in bit/s that the link "应用" offers.
  SDlgVideoCompressSetting(ui::CPInfoItem& item, std::int64_t suggested);

  void OnEvent(tw::ui::EventArgs& evt) override;

  // The handlers, by what raised them.
  void OnModeChanged(int mode) { mode_ = mode; }
  void OnSliderPos(int position);
  void OnApply();
  // `code`: 0x300 text changed, 0x200 focus lost; others are ignored.
  void OnBitrateEdit(int code);
  void OnCompress();

  std::int64_t BitRate() const { return bitRate_; }
  int Mode() const { return mode_; }

  static constexpr int kDesignWidth = 518;
  static constexpr int kDesignHeight = 392;

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  void OnInitDialog();
  void FitToContent();
  void UpdateSliderLabel();
  void ShowExpectedSize();
  void SetEditRate(std::int64_t bps);
  tw::ui::SSliderBar* Slider();

  bool initialised_ = false;
  ui::CPInfoItem& item_;
  std::int64_t suggested_;
  std::int64_t bitRate_ = 0;
  int mode_ = 1;
  // The item's analysed values, read once.
  std::int64_t sourceKbps_ = 0;
  std::int64_t audioBps_ = 0;
  double duration_ = 0;
  int percent_ = 70;
};

}  // namespace tw::modules::audiovideo
