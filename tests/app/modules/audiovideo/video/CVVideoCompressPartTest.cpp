// The video page in an offscreen host: its faces and its settings dialog in
// both languages and two scales, a run from the start button to the
// summary, the slider and mode on idle and finished items, refusals during
// a run and closing during a run.
#include "app/modules/audiovideo/video/CVVideoCompressPart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "app/core/files/FileOps.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/audiovideo/video/SDlgVideoCompressSetting.h"
#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/controls/SSliderBar.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/app/ui/mediapage/MediaPageHarness.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;
using namespace tw::modules::audiovideo;
using namespace tw::ui;

namespace {

using tw::ui::Rect;
using tw::ui::SWindow;

// A 1 s clip of `size` at a high rate, made once per name.
std::string Clip(const std::string& name, const std::string& size, int seconds = 1) {
  // Keyed by name alone, so a second call with the same name returns the first clip whatever size
  // or length it asks for. The map lives for the whole test process, and an empty entry records a
  // failed encode so that it is not tried again.
  static std::map<std::string, std::string> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  // Made once by the static's first use, so every clip in the process shares one folder.
  static const std::string folder = fixtures::NewFolder();
  const std::string out = folder + "/" + name;
  // Encodes a test-pattern video at 25 frames a second and a stereo sine tone, video at 3000k and
  // audio at 192k with libx264's fastest preset; these high rates leave room for a compressed copy
  // to come out smaller.
  const bool ok = fixtures::RunFfmpeg("-f lavfi -i testsrc2=size=" + size + ":rate=25:duration=" +
                                      std::to_string(seconds) +
                                      " -f lavfi -i sine=duration=" + std::to_string(seconds) +
                                      " -ac 2 -c:v libx264 -preset ultrafast -b:v 3000k -pix_fmt yuv420p -c:a aac " +
                                      "-b:a 192k " + out);
  // Stores and returns the path on success or an empty string on failure, which Video turns into a
  // test failure.
  return made[name] = ok ? out : std::string();
}

// The main window's part of a loading: it takes over the rejected list.
class Host : public SDlgBaseWnd {
 public:
  using SDlgBaseWnd::SDlgBaseWnd;
  // The names carried by the last UM_FILES_LOADED message, in the order sent.
  std::vector<std::wstring> rejected;
  // The lParam of that message; tests set it to 0 and poll for a non-zero value to know the
  // message arrived, and expect either kVideoModule or -1 in it.
  tw::LPARAM loadedModule = 0;

 protected:
  // Catches only UM_FILES_LOADED and leaves every other message to the base window.
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override {
    if (msg == UM_FILES_LOADED) {
      // wParam carries a heap vector that the receiver owns; the unique_ptr deletes it once its
      // names are copied.
      std::unique_ptr<std::vector<std::wstring>> list(reinterpret_cast<std::vector<std::wstring>*>(wParam));
      rejected = *list;
      loadedModule = lParam;
      return 0;
    }
    return SDlgBaseWnd::ProcessWindowMessage(msg, wParam, lParam);
  }
};

class VideoPage : public twtest::MediaPageHarness<CVVideoCompressPart, Host> {
 protected:
  // English and scale pick the language and the display scale, which only the face tests vary.
  void Open(bool english = false, int scale = 100) { OpenPage("part_video", "video.ini", kVideoModule, english, scale); }

  // Copies the cached clip into this test's work folder, so outputs such as a_1.mp4 land beside a
  // private copy. A failed encode is flagged, but the copy is still attempted.
  std::wstring Video(const std::string& name, const std::string& size = "320x240", int seconds = 1) {
    const std::string from = Clip(name, size, seconds);
    EXPECT_FALSE(from.empty());
    std::filesystem::copy_file(from, work / name, std::filesystem::copy_options::overwrite_existing);
    return W(work / name);
  }
  // A WebM written through a pipe, as a browser's recorder writes one: no
  // length stated, and no rate known.
  std::wstring Recording() {
    const std::filesystem::path out = work / "recording.webm";
    // Writing through a pipe leaves the container without a stated length; the tests rely on its
    // video rate coming out as 0.
    EXPECT_TRUE(fixtures::RunFfmpegThroughPipe("-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 -c:v libvpx "
                                               "-b:v 1000k -deadline realtime -cpu-used 8 -f webm",
                                               out.string()));
    return W(out);
  }
  // Replaces the settings dialog's rate with the typed one.
  static void TypeRate(SDlgVideoCompressSetting& dlg, const std::wstring& rate) {
    // Clicking the edit's centre focuses it, and Ctrl+A selects its old text so the typed
    // characters replace it.
    tw::ui::test::Click(dlg, tw::ui::test::CentreOf(dlg, L"edit_bitrate"));
    dlg.InjectKey(tw::ui::WM_KEYDOWN, 'A', tw::ui::MK_CONTROL);
    for (wchar_t ch : rate) dlg.InjectKey(tw::ui::WM_CHAR, ch);
  }
  tw::ui::SSliderBar* Slider() { return host->FindChildByName2<tw::ui::SSliderBar>(L"video_slider"); }
  // The first row's item, analysed, and its source video rate in kbit/s.
  std::pair<InfoItemPtr, std::int64_t> FirstAnalysedItem() {
    // Waits for analysis first; the rate is read under the item's mutex because the analysis
    // writes it from another thread.
    EXPECT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
    auto item = page->Adapter().ItemAt(0);
    std::lock_guard lock(item->mutex);
    return {item, item->videoKbps};
  }
};

struct FaceCase {
  int scale;
  bool english;
};

class VideoPageFaces : public VideoPage, public ::testing::WithParamInterface<FaceCase> {
 protected:
  void TestBody() override {}
};

TEST_P(VideoPageFaces, ShowTheListTheSettingsAndTheItemDialogInsideTheirWindows) {
  const FaceCase c = GetParam();
  const std::string suffix = std::to_string(c.scale) + (c.english ? "_en.png" : "_zh.png");
  Open(c.english, c.scale);
  // Each face case checks the empty page, the filled list and the item dialog at its own scale and
  // language.
  EXPECT_EQ(host->GetScale(), c.scale);
  EXPECT_TRUE(Find(L"btnDropfile")->IsVisible());
  EXPECT_TRUE(Find(L"winVideoRight")->IsDisabled());
  EXPECT_EQ(Slider()->GetValue(), 0);
  EXPECT_FALSE(Find(L"video_slider_tooltip_img")->IsVisible());
  const auto* empty = twtest::Snapshot(*host, "video_page_empty_" + suffix);
  ASSERT_NE(empty, nullptr);
  // More than 100 non-white pixels inside the drop button show that it was drawn, not left blank.
  EXPECT_GT(twtest::CountInk(*empty, Find(L"btnDropfile")->GetWindowRect(), tw::ui::test::kWhite), 100);

  // AddFiles returns the list's row count after adding; here two new files on an empty list give
  // 2.
  EXPECT_EQ(page->AddFiles({Video("a.mp4"), Video("b.mp4")}), 2);
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  // Layout is refreshed after analysis so that the drop button's hiding and the right pane's
  // enabling have taken effect.
  host->UpdateLayout();
  EXPECT_FALSE(Find(L"btnDropfile")->IsVisible());
  EXPECT_FALSE(Find(L"winVideoRight")->IsDisabled());
  // The stored percent (60) sits at slider position 50 with its bubble.
  EXPECT_EQ(Slider()->GetValue(), 50);
  // The bubble shows the percent, not the position: positions run 10 below percents, so 50 shows
  // 60%.
  EXPECT_EQ(Find(L"video_slider_tooltip_text")->GetWindowText(), L"60%");
  auto* header = host->FindChildByName2<tw::ui::SHeaderCtrl>(L"lv_video_header");
  EXPECT_EQ(header->GetItem(0).text, page->Adapter().HeaderText());
  EXPECT_EQ(Find(L"btn_convert")->GetWindowText(), c.english ? L"Compress now" : L"立即压缩");
  EXPECT_EQ(Find(L"rdoVideoBlance")->GetWindowText(), c.english ? L"Balanced" : L"平衡模式");
  EXPECT_TRUE(Find(L"rdoVideoBlance")->IsChecked());

  const auto* full = twtest::Snapshot(*host, "video_page_list_" + suffix);
  ASSERT_NE(full, nullptr);
  // Every named control must have width and end inside the client area at either scale and in
  // either language.
  const Rect client = host->GetRoot()->GetWindowRect();
  for (const wchar_t* name : {L"btn_add", L"btn_addFolder", L"btn_empty", L"lv_video", L"btn_convert", L"rdoVideoQuick",
                              L"rdoVideoQuality", L"video_slider", L"rdoVideoPathSource", L"rdoVideoPathCustom",
                              L"editOutdir", L"btn_opendir"}) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(name));
    const Rect r = Find(name)->GetWindowRect();
    EXPECT_GT(r.Width(), 0);
    EXPECT_LE(r.right, client.right);
    EXPECT_LE(r.bottom, client.bottom);
  }
  EXPECT_GT(twtest::CountInk(*full, Find(L"lv_video")->GetWindowRect(), tw::ui::test::kWhite), 200);

  // The row's settings dialog, seen once it is up, then closed unchanged.
  bool seen = false;
  // The hook answers every host dialog: other dialogs go to the results helper, while the settings
  // dialog is checked and closed with 8, not through its own Compress button, so nothing on the
  // item changes.
  tw::ui::SHostDialog::SetModalHook([&](tw::ui::SHostDialog& d) -> std::optional<int> {
    auto* dlg = dynamic_cast<SDlgVideoCompressSetting*>(&d);
    if (!dlg) return results->Take(d);
    seen = true;
    EXPECT_EQ(dlg->GetScale(), c.scale);
    const auto* shot = twtest::Snapshot(*dlg, "video_setting_dialog_" + suffix);
    EXPECT_NE(shot, nullptr);
    const Rect body = dlg->GetRoot()->GetWindowRect();
    for (const wchar_t* name : {L"rdoVideoQuick", L"rdoVideoQuality", L"video_slider", L"edit_bitrate", L"link_apply",
                                L"txt_estimatedsize", L"btn_compress"}) {
      SCOPED_TRACE(tw::WideToUtf8Lossy(name));
      const Rect r = dlg->FindChildByName(name)->GetWindowRect();
      EXPECT_GT(r.Width(), 0);
      EXPECT_LE(r.right, body.right);
      EXPECT_LE(r.bottom, body.bottom);
    }
    if (shot) {
      EXPECT_GT(twtest::CountInk(*shot, dlg->FindChildByName(L"btn_compress")->GetWindowRect(), tw::ui::test::kWhite), 50);
    }
    return 8;
  });
  // Runs the row's dialog modally through the hook and returns once the hook has ended it.
  page->Adapter().OnSettingsClicked(0);
  EXPECT_TRUE(seen);
  // Closing without confirming leaves the item idle; confirming would start it.
  EXPECT_EQ(page->Adapter().ItemAt(0)->runState.load(), 0);
}

// Four cases, named for example 150_zh, covering both scales in both languages.
INSTANTIATE_TEST_SUITE_P(All, VideoPageFaces,
                         ::testing::Values(FaceCase{100, true}, FaceCase{100, false}, FaceCase{150, true},
                                           FaceCase{150, false}),
                         [](const ::testing::TestParamInfo<FaceCase>& info) {
                           return std::to_string(info.param.scale) + (info.param.english ? "_en" : "_zh");
                         });

TEST_F(VideoPage, StartRunsEveryItemAndShowsTheSummary) {
  Open();
  page->AddFiles({Video("a.mp4"), Video("b.mp4")});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  // Items listed through AddFiles get rates once the slider is released.
  Slider()->SetValue(40);
  page->OnSliderReleased();
  Click(L"btn_convert");
  // A click on the start button turns it into the stop button at once.
  EXPECT_TRUE(page->IsRunning());
  EXPECT_EQ(Find(L"btn_convert")->GetWindowText(), L"停止压缩");
  // Up to two minutes for both encodes to finish.
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 120000));
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown.back().type, Success);
  EXPECT_EQ(results->shown.back().line, L"成功2个文件");
  EXPECT_EQ(Find(L"btn_convert")->GetWindowText(), L"立即压缩");
  // Outputs get a "_1" suffix beside their sources, and each must be smaller than a.mp4, since
  // both sources come from the same cached clip.
  for (const char* out : {"a_1.mp4", "b_1.mp4"}) {
    SCOPED_TRACE(out);
    ASSERT_TRUE(std::filesystem::exists(work / out));
    EXPECT_LT(std::filesystem::file_size(work / out), std::filesystem::file_size(work / "a.mp4"));
  }
}

TEST_F(VideoPage, SliderAndModeReachIdleAndFinishedItemsOnly) {
  Open();
  page->AddFiles({Video("a.mp4"), Video("b.mp4")});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  auto a = page->Adapter().ItemAt(0);
  auto b = page->Adapter().ItemAt(1);
  // Waits until b holds the page's percent, so any later change to it can only come from the
  // slider below.
  ASSERT_TRUE(twtest::PumpUntil([&] {
    std::lock_guard lock(b->mutex);
    return b->percent == 60;  // the page's percent, once its analysis was reported
  }));
  b->runState.store(1);  // as if its mission ran
  // Position 0 and mode 2 reach only items whose runState is 0, so a changes and b, marked as
  // running, keeps its values.
  Slider()->SetValue(0);
  page->OnSliderReleased();
  page->OnModeChanged(2);
  std::int64_t kbps = 0;
  {
    std::lock_guard lock(a->mutex);
    kbps = a->videoKbps;
    EXPECT_EQ(a->percent, 10);
    // The percent is applied to the kbit/s rate before turning it into bit/s, so truncation
    // happens first: 2995 kbit/s at 10 percent gives 299 and then 299000.
    EXPECT_EQ(a->targetVideoBps, kbps * 10 / 100 * 1000);
    EXPECT_EQ(a->mode, 2);
  }
  {
    std::lock_guard lock(b->mutex);
    EXPECT_EQ(b->percent, 60);
    // b never got a rate, since AddFiles items only get one from a slider release, and mode 1 is
    // its starting mode.
    EXPECT_EQ(b->targetVideoBps, 0);
    EXPECT_EQ(b->mode, 1);
  }
  // Puts b back to idle once the checks are done.
  b->runState.store(0);
  // The page's stored settings take the new percent and level as well.
  EXPECT_EQ(page->Controller().Settings().compresspercent, 10);
  EXPECT_EQ(page->Controller().Settings().compresslevel, 2);
}

TEST_F(VideoPage, TheItemDialogWritesTheItemAndStartsIt) {
  Open();
  page->AddFiles({Video("a.mp4")});
  const auto [item, kbps] = FirstAnalysedItem();
  // Above 200 kbit/s, a quarter of the rate is still a usable non-zero rate.
  ASSERT_GT(kbps, 200);
  std::vector<std::wstring> estimates;
  tw::ui::SHostDialog::SetModalHook([&](tw::ui::SHostDialog& d) -> std::optional<int> {
    auto* dlg = dynamic_cast<SDlgVideoCompressSetting*>(&d);
    if (!dlg) return results->Take(d);
    auto* edit = dlg->FindChildByName(L"edit_bitrate");
    auto* slider = dlg->FindChildByName2<tw::ui::SSliderBar>(L"video_slider");
    auto* size = dlg->FindChildByName(L"txt_estimatedsize");
    EXPECT_EQ(edit->GetWindowText(), L"0");  // listed without a rate
    // Typing 0: no size, and confirming is refused with the dialog open.
    edit->SetWindowText(L"0");
    // Under this code, changed text updates the estimate and the slider but leaves the text as
    // typed.
    dlg->OnBitrateEdit(0x300);
    EXPECT_EQ(size->GetWindowText(), L"-- B");
    dlg->OnCompress();
    // The refusal shows a tip and leaves the dialog open, so the hook can go on using it.
    EXPECT_EQ(prompt->tips.back().lines.front(), L"比特率参数异常，请重新输入！");
    // A typed rate moves the slider.
    const std::int64_t typed = kbps / 4;
    edit->SetWindowText(std::to_wstring(typed));
    dlg->OnBitrateEdit(0x300);
    // The typed rate becomes a percent of the source rate, less 10 for the position: for 3000
    // kbit/s, typed 750 gives 750000*100/3000000 = 25 and position 15, clamped to 0..90.
    EXPECT_EQ(slider->GetValue(), std::clamp<int>(static_cast<int>(typed * 1000 * 100 / (kbps * 1000) - 10), 0, 90));
    estimates.push_back(size->GetWindowText());
    // Leaving the field with more than the source lowers it to the source.
    edit->SetWindowText(std::to_wstring(kbps * 3));
    // Under this code, a rate above the source's is cut to the source's.
    dlg->OnBitrateEdit(0x200);
    EXPECT_EQ(edit->GetWindowText(), std::to_wstring(kbps));
    // The slider at its end: the whole source rate.
    slider->SetValue(90);
    // Position 90 is 100 percent, the whole source rate in bit/s.
    dlg->OnSliderPos(90);
    EXPECT_EQ(dlg->BitRate(), kbps * 1000);
    // Position 20 is 30 percent, the rate checked on the item below: 3000 kbit/s gives 900000.
    dlg->OnSliderPos(20);
    dlg->OnModeChanged(0);
    dlg->OnCompress();
    return std::nullopt;  // OnCompress ended it with 1
  });
  page->Adapter().OnSettingsClicked(0);
  {
    std::lock_guard lock(item->mutex);
    EXPECT_EQ(item->mode, 0);
    EXPECT_EQ(item->targetVideoBps, 30 * kbps / 100 * 1000);
  }
  // Confirming moves the item out of runState 0 at once.
  EXPECT_EQ(item->runState.load() == 0, false) << "confirming starts the item";
  // State 2 marks the end of the item's run; result 1 is success, while the damaged file below
  // ends with 2.
  ASSERT_TRUE(twtest::PumpUntil([&] { return item->runState.load() == 2; }, 120000));
  EXPECT_EQ(item->result.load(), 1);
  EXPECT_TRUE(std::filesystem::exists(work / "a_1.mp4"));
}

// A rate typed above the source's is lowered to the source's as soon as the
// field is left, whichever way, so confirming writes the lowered rate.
TEST_F(VideoPage, ARateAboveTheSourceIsLoweredWhenTheFieldIsLeft) {
  Open();
  page->AddFiles({Video("a.mp4")});
  const auto [item, kbps] = FirstAnalysedItem();
  ASSERT_GT(kbps, 0);
  using tw::ui::test::CentreOf;
  // One case for each way of leaving the field; only the Compress click confirms.
  const struct {
    const char* way;
    std::function<void(SDlgVideoCompressSetting&)> leave;
    bool confirms;  // the way ends the dialog with its Compress button
  } cases[] = {
      {"a click on a mode", [](SDlgVideoCompressSetting& d) { tw::ui::test::Click(d, CentreOf(d, L"rdoVideoQuick")); }, false},
      {"Tab", [](SDlgVideoCompressSetting& d) { d.InjectKey(tw::ui::WM_KEYDOWN, tw::ui::VK_TAB); }, false},
      {"the dialog made inactive", [](SDlgVideoCompressSetting& d) { d.OnNativeFocusChanged(false); }, false},
      {"a click on Compress", [](SDlgVideoCompressSetting& d) { tw::ui::test::Click(d, CentreOf(d, L"btn_compress")); }, true},
  };
  // Each case reopens the dialog on the same item; only the last case confirms, so only it writes
  // the item.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    std::wstring shown;
    tw::ui::SHostDialog::SetModalHook([&](tw::ui::SHostDialog& d) -> std::optional<int> {
      auto* dlg = dynamic_cast<SDlgVideoCompressSetting*>(&d);
      if (!dlg) return results->Take(d);
      TypeRate(*dlg, std::to_wstring(kbps * 3));
      c.leave(*dlg);
      shown = dlg->FindChildByName(L"edit_bitrate")->GetWindowText();
      // The dialog's rate has already been lowered to the source rate, whichever way the field was
      // left.
      EXPECT_EQ(dlg->BitRate(), kbps * 1000);
      // A Compress click has already ended the dialog, so only the other ways need the hook to
      // close it with 8.
      return c.confirms ? std::nullopt : std::optional<int>(8);
    });
    page->Adapter().OnSettingsClicked(0);
    EXPECT_EQ(shown, std::to_wstring(kbps));
  }
  // The confirming case wrote the lowered rate, kbps*1000, to the item.
  std::lock_guard lock(item->mutex);
  EXPECT_EQ(item->targetVideoBps, kbps * 1000);
}

// A source that states no length has no known rate either: a typed rate
// stands, since there is no source rate to lower it to.
TEST_F(VideoPage, WithTheSourceRateUnknownATypedRateStands) {
  Open();
  // LoadFiles, unlike AddFiles, gives an item its percent and rates as soon as it is listed.
  page->LoadFiles({Recording()});
  ASSERT_EQ(page->Adapter().GetCount(), 1);
  auto item = page->Adapter().ItemAt(0);
  {
    std::lock_guard lock(item->mutex);
    // With no stated length no rate is known, and the item holds 0 kbit/s.
    ASSERT_EQ(item->videoKbps, 0);
  }
  std::wstring shown;
  tw::ui::SHostDialog::SetModalHook([&](tw::ui::SHostDialog& d) -> std::optional<int> {
    auto* dlg = dynamic_cast<SDlgVideoCompressSetting*>(&d);
    if (!dlg) return results->Take(d);
    TypeRate(*dlg, L"800");
    dlg->InjectKey(tw::ui::WM_KEYDOWN, tw::ui::VK_TAB);
    shown = dlg->FindChildByName(L"edit_bitrate")->GetWindowText();
    // Counts tips before the click: a refused rate adds one and leaves the dialog open.
    const size_t tips = prompt->tips.size();
    tw::ui::test::Click(*dlg, tw::ui::test::CentreOf(*dlg, L"btn_compress"));
    // A refused rate leaves the dialog open with a tip: close it.
    return prompt->tips.size() == tips ? std::nullopt : std::optional<int>(8);
  });
  page->Adapter().OnSettingsClicked(0);
  EXPECT_EQ(shown, L"800");
  {
    std::lock_guard lock(item->mutex);
    // 800 kbit/s typed is 800000 bit/s stored.
    EXPECT_EQ(item->targetVideoBps, 800000);
  }
  ASSERT_NE(item->runState.load(), 0) << "confirming starts the item";
  ASSERT_TRUE(twtest::PumpUntil([&] { return item->runState.load() == 2; }, 120000));
  EXPECT_EQ(item->result.load(), 1);
}

TEST_F(VideoPage, AddingClearingAndLeavingAreRefusedDuringARunAndStopLeavesNothing) {
  Open();
  // A 20 s 1280x720 clip makes the run last long enough for the refusals and the stop.
  page->AddFiles({Video("big.mp4", "1280x720", 20)});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  page->OnModeChanged(2);
  Click(L"btn_convert");
  ASSERT_TRUE(page->IsRunning());
  const size_t before = prompt->tips.size();
  // Clearing, leaving, picking files and dropping files are each refused with one tip, the first
  // of them the running notice; the drop is refused without touching its null handle.
  EXPECT_FALSE(page->OnClearList());
  EXPECT_FALSE(page->CanLeave(0, {}));
  EXPECT_FALSE(page->OnPickFiles());
  page->OnDropFiles(nullptr);
  ASSERT_EQ(prompt->tips.size(), before + 4);
  EXPECT_EQ(prompt->tips[before].lines.front(), L"正在执行转换操作中！");
  EXPECT_EQ(page->Adapter().GetCount(), 1);
  auto item = page->Adapter().ItemAt(0);
  // Waits until the encode has made progress, so the stop lands in mid-run.
  ASSERT_TRUE(twtest::PumpUntil([&] { return item->progress.load() > 0; }, 60000));
  Click(L"btn_convert");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
  // Stopping adds no further tips.
  EXPECT_EQ(prompt->tips.size(), before + 4);
  EXPECT_TRUE(results->shown.empty());  // only cancellations: no summary
  // A stopped run leaves no output file and puts the item back to idle.
  EXPECT_FALSE(std::filesystem::exists(work / "big_1.mp4"));
  EXPECT_EQ(item->runState.load(), 0);
}

// A file handed over after the stop, while the stopped mission still ends,
// stays pending: the stop ends the run for every file.
TEST_F(VideoPage, AFileHandedOverAfterAStopWaits) {
  Open();
  page->AddFiles({Video("big.mp4", "1280x720", 20)});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  // Starts and at once stops; the page still counts as running while the stopped mission ends.
  Click(L"btn_convert");
  Click(L"btn_convert");
  ASSERT_TRUE(page->IsRunning());
  // The late file makes two rows; its analysis runs even though the run has been stopped.
  EXPECT_EQ(page->AddFiles({Video("late.mp4")}), 2);
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished() && Analysed(); }, 60000));
  // Expected to time out after 300 ms: no mission starts for the late file.
  EXPECT_FALSE(twtest::PumpUntil([&] { return page->RunningMissions() > 0; }, 300));
  EXPECT_EQ(page->Adapter().ItemAt(1)->runState.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(work / "late_1.mp4"));
  EXPECT_TRUE(results->shown.empty());
}

TEST_F(VideoPage, FilesThatCannotBeReadLeaveTheListWithATipEach) {
  Open();
  // 500 bytes of text under a video name, which the analysis cannot read.
  twtest::WriteFile((work / "bad.mp4").string(), std::string(500, 'x'));
  // A FIFO named like a video; the test expects it refused with the same parse-failure tip.
  ASSERT_EQ(::mkfifo((work / "pipe.mp4").c_str(), 0600), 0);
  // A name that is not UTF-8 reaches the page only in its lossy form.
  twtest::WriteFile((work / "\xff\xfe.mp4").string(), twtest::ReadFile(Clip("odd.mp4", "320x240")));
  std::vector<std::wstring> found;
  // Collecting the folder gives the names as the page would receive them; the one holding U+FFFD
  // is the undecodable name.
  CollectFiles(W(work).c_str(), found);
  std::wstring odd;
  for (const auto& p : found)
    if (p.find(L'\uFFFD') != std::wstring::npos) odd = p;
  ASSERT_FALSE(odd.empty());
  // Of the five inputs only good.mp4 stays; notes.txt is never written.
  page->AddFiles({W(work / "bad.mp4"), Video("good.mp4"), W(work / "notes.txt"), W(work / "pipe.mp4"), odd});
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->Adapter().GetCount() == 1 && Analysed(); }));
  std::vector<std::wstring> shown;
  for (const auto& tip : prompt->tips) shown.push_back(tip.lines.front());
  // Each refused file gets a tip with its full path followed by the parse-failure text.
  for (const std::wstring& gone : {W(work / "bad.mp4"), W(work / "pipe.mp4"), odd})
    EXPECT_NE(std::find(shown.begin(), shown.end(), gone + L",文件解析失败"), shown.end()) << tw::WideToUtf8Lossy(gone);
  // The row keeps the bare file name, not the path.
  EXPECT_EQ(page->Adapter().ItemAt(0)->fileName, L"good.mp4");
}

TEST_F(VideoPage, LoadingRejectsDuplicatesAndUnsupportedNames) {
  Open();
  const std::wstring a = Video("a.mp4");
  twtest::WriteFile((work / "b.txt").string(), "text");
  // The second a.mp4 duplicates the first, and b.txt has a name the page does not accept.
  page->LoadFiles({a, W(work / "b.txt"), a});
  EXPECT_EQ(page->Adapter().GetCount(), 1);
  // The loaded message arrives later through the window's queue, so the test polls for it.
  ASSERT_TRUE(twtest::PumpUntil([&] { return host->loadedModule != 0; }));
  // Rejected names come without their folder, in input order: b.txt, then the duplicate.
  EXPECT_EQ(host->rejected, (std::vector<std::wstring>{L"b.txt", L"a.mp4"}));
  EXPECT_EQ(host->loadedModule, kVideoModule);
  {
    auto item = page->Adapter().ItemAt(0);
    std::lock_guard lock(item->mutex);
    EXPECT_EQ(item->percent, 60);
    // At 60 percent the video target is the source rate times 0.6 in bit/s; audio above 128 kbit/s
    // is cut to 128000, so 192 gives 128000 and 96 gives 96000.
    EXPECT_EQ(item->targetVideoBps, item->videoKbps * 60 / 100 * 1000);
    EXPECT_EQ(item->targetAudioBps, item->audioKbps > 128 ? 128000 : static_cast<std::int64_t>(item->audioKbps * 1000));
  }
  // Only unsupported names on an empty list: nothing to switch to.
  page->Adapter().RemoveAll();
  host->loadedModule = 0;
  page->LoadFiles({W(work / "b.txt")});
  ASSERT_TRUE(twtest::PumpUntil([&] { return host->loadedModule != 0; }));
  // With nothing listed the message carries -1 instead of the module.
  EXPECT_EQ(host->loadedModule, -1);
}

// The skipped-files list names the cause a row would show beside each file
// the analysis refused; the heading speaks for an unaccepted name and a
// file listed already. A pipe's WebM, which states no length, is listed
// with its length unknown.
TEST_F(VideoPage, LoadingNamesEachRefusalsCauseAndListsAPipesWebm) {
  Open(true);
  const std::wstring webm = Recording();
  // Text under a video name is refused with its cause shown in parentheses.
  twtest::WriteFile((work / "notes.mp4").string(), "Shopping list\nbread\nmilk\n");
  twtest::WriteFile((work / "b.txt").string(), "text");
  page->LoadFiles({webm, W(work / "notes.mp4"), W(work / "b.txt"), webm});
  ASSERT_TRUE(twtest::PumpUntil([&] { return host->loadedModule != 0; }));
  // The refusal with its cause comes first, then the unaccepted name, then the second copy of the
  // WebM.
  EXPECT_EQ(host->rejected, (std::vector<std::wstring>{L"notes.mp4 (The file format is not recognised)", L"b.txt",
                                                       L"recording.webm"}));
  ASSERT_EQ(page->Adapter().GetCount(), 1);
  // Reloading the rows and the layout creates the row panels that are read below.
  page->Adapter().ReloadRows();
  host->UpdateLayout();
  auto* view = host->FindChildByName2<SMCListViewEx>(L"lv_video");
  ASSERT_NE(view, nullptr);
  tw::ui::SItemPanel* row = view->GetItemPanel(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->FindChildByName(L"time")->GetWindowText(), L"Unknown");
  // The resolution is written with a multiplication sign, not the letter x.
  EXPECT_EQ(row->FindChildByName(L"ratio")->GetWindowText(), L"320×240");
}

// A failed row's form in English has a space after each of its labels.
TEST_F(VideoPage, AFailedRowNamesItsStageAndCauseWithSpacesInEnglish) {
  Open(true);
  const std::wstring cut = Video("cut.mkv", "320x240", 2);
  // Halving the file's bytes leaves it listed but damaged, so the run fails while reading it.
  std::filesystem::resize_file(work / "cut.mkv", std::filesystem::file_size(work / "cut.mkv") / 2);
  page->LoadFiles({cut});
  ASSERT_TRUE(twtest::PumpUntil([&] { return host->loadedModule != 0; }));
  ASSERT_EQ(page->Adapter().GetCount(), 1);
  Click(L"btn_convert");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 120000));
  auto item = page->Adapter().ItemAt(0);
  // Result 2 marks a failed item, and its error text names the stage and the cause.
  EXPECT_EQ(item->result.load(), 2);
  std::lock_guard lock(item->mutex);
  EXPECT_EQ(item->errorText, L"Failed in: reading the source Error: Damaged or incomplete");
}

TEST_F(VideoPage, ClosingDuringARunCancelsSavesAndClosesWhenCleared) {
  Open();
  // Set before the run so the saved file can show whether closing wrote the settings.
  page->Controller().Settings().compresspercent = 42;
  page->AddFiles({Video("big.mp4", "1280x720", 20)});
  ASSERT_TRUE(twtest::PumpUntil([&] { return Analysed(); }));
  Click(L"btn_convert");
  // Closing during a run is refused at first while the mission is cancelled; IsCloseReady turns
  // true once that is done.
  EXPECT_FALSE(page->PrepareClose());
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->IsCloseReady(); }, 60000));
  EXPECT_FALSE(std::filesystem::exists(work / "big_1.mp4"));
  // Reads back the settings file the page saved under the fixture's root folder.
  CVVideoOutParam saved(W(root / "video.ini"));
  saved.Load();
  EXPECT_EQ(saved.compresspercent, 42);
  // Destroys the page while the test body still runs, once it is ready to close.
  page.reset();
}

}  // namespace
