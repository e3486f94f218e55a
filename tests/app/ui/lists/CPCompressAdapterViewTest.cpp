// The media list drawn by the real list view: row cells, status part, header
// count, tooltip routing and the row buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/lists/CPCompressAdapter.h"
#include "app/ui/windows/SMgrTooltip.h"
#include "tests/app/ui/lists/ListViewFixture.h"
#include "tests/support/TestFiles.h"

using namespace tw::ui;

namespace tw::ui {
namespace {

// The row template: every text, image, window and button is found by name in a row's panel.
// estimatedsize starts as "keep" so that a row without an estimate shows its text was left
// untouched.
const char* kListXml =
    "<mclistviewex name=\"lv\" pos=\"0,0,-0,-0\" headerHeight=\"30px\" sbWidth=\"10px\">"
    "<header2 name=\"hdr\"><items><item width=\"200\">x</item><item width=\"100\">y</item></items></header2>"
    "<template itemHeight=\"40px\">"
    "<text name=\"name\"/><text name=\"size\"/><text name=\"ratio\"/><text name=\"time\"/>"
    "<text name=\"compresssize\"/><text name=\"estimatedsize\">keep</text>"
    "<window name=\"winStatus\"><img name=\"icon_status\"/>"
    "<window name=\"win_state\"><text name=\"item_txt_status\"/></window>"
    "<window name=\"win_progress\"><progress name=\"progress\"/></window></window>"
    "<button name=\"btn_lvremove\"/><button name=\"btn_lvstart\"/><button name=\"btn_lvsetting\"/>"
    "</template></mclistviewex>";

using RecordingControler = test::RecordingControler<CPIControler, InfoItemPtr>;

// Records the text of each UpdateTip that reaches it; the other tooltip calls do nothing.
struct FakeTip : ITooltipWindow {
  bool PreTranslateMessage(HWND, UINT, WPARAM, LPARAM) override { return false; }
  void UpdateTip(int, const ui::Rect&, const std::wstring& text, int) override { texts.push_back(text); }
  void ClearTip() override {}
  void RelayEvent(HWND, UINT, WPARAM, LPARAM) override {}
  std::vector<std::wstring> texts;
};

// The list fixture with the recording controller and no load callback.
class MediaListView : public test::TListViewFixture<CPCompressAdapter, CPIControler> {
 protected:
  const char* ListXml() const override { return kListXml; }
  std::shared_ptr<CPCompressAdapter> MakeAdapter() override {
    return std::make_shared<CPCompressAdapter>(nullptr, nullptr, &controler_, nullptr, nullptr);
  }
};

TEST_F(MediaListView, RowsShowTheirItemAndStatus) {
  twtest::TempDir dir;
  const std::string real = dir / "real.mp4";
  twtest::WriteFile(real, std::string(2048, 'v'));
  // Only the first path exists on disk, and its 2048 bytes show as "2.0 KB" below.
  EXPECT_EQ(adapter_->AddFiles({std::wstring(real.begin(), real.end()), L"/m/failed.mp4", L"/m/running.mp4"}), 3);
  EXPECT_EQ(HeaderText(), L"   Name (3)");

  InfoItemPtr done = adapter_->ItemAt(0), failed = adapter_->ItemAt(1), running = adapter_->ItemAt(2);
  {
    std::lock_guard lock(done->mutex);
    done->resolutionText = L"320×240";
    done->durationText = L"00:00:08";
    done->duration = 8;
    // The two rates sum to 1,048,576 bits per second; over 8 s that is 1,048,576 bytes, shown as
    // "1.0 MB".
    done->targetVideoBps = 1'000'000;
    done->targetAudioBps = 48'576;  // 8 s of 1 MiB/s in bits: 1 MB
    done->statusText = L"512.0 KB";
  }
  done->result = 1;
  done->progress = 100;
  done->runState = 2;
  failed->result = 2;
  failed->code = -5;
  failed->errorText = L"disk full";
  running->runState = 1;
  running->progress = 42;
  view_->OnDataSetChanged();  // rows are filled again
  adapter_->UpdateHeaderText();

  EXPECT_EQ(Text(0, L"name"), L"real.mp4");
  EXPECT_EQ(Cell(0, L"name")->GetToolTipText(), std::wstring(real.begin(), real.end()));
  EXPECT_EQ(Text(0, L"size"), L"2.0 KB");
  EXPECT_EQ(Text(0, L"ratio"), L"320×240");
  EXPECT_EQ(Text(0, L"time"), L"00:00:08");
  EXPECT_EQ(Text(0, L"compresssize"), L"512.0 KB");
  EXPECT_EQ(Text(0, L"estimatedsize"), L"1.0 MB");
  EXPECT_EQ(Text(1, L"estimatedsize"), L"keep");  // no estimate: left as it was
  // The failed row has no resolution set, so its cell shows the loading text.
  EXPECT_EQ(Text(1, L"ratio"), L"Loading...");

  // The expected status part per row. The finished row offers a rerun, the failed one a start and
  // the error tip, and the running one a cancel with its icon hidden and editing disabled; the
  // start button stays enabled on all three.
  struct Row {
    int row;
    std::wstring status, tip, startSkin;
    bool icon, progress, editable;
  } const rows[] = {
      {0, L"100 %", L"", L"list_btn_rerun", true, true, true},
      {1, L"Failed", L"Error code: -5\nError message: disk full", L"list_btn_start", true, true, true},
      {2, L"42 %", L"", L"list_btn_cancel", false, true, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Text(r.row, L"item_txt_status"), r.status) << r.row;
    EXPECT_EQ(Cell(r.row, L"winStatus")->GetToolTipText(), r.tip) << r.row;
    EXPECT_EQ(Cell(r.row, L"icon_status")->IsVisible(), r.icon) << r.row;
    EXPECT_EQ(Cell(r.row, L"win_progress")->IsVisible(), r.progress) << r.row;
    EXPECT_EQ(Cell(r.row, L"btn_lvremove")->IsDisabled(), !r.editable) << r.row;
    EXPECT_EQ(Cell(r.row, L"btn_lvsetting")->IsDisabled(), !r.editable) << r.row;
    EXPECT_FALSE(Cell(r.row, L"btn_lvstart")->IsDisabled()) << r.row;
  }

  // The header count follows removals, and with no rows the count is left out.
  adapter_->RemoveAt(1);
  EXPECT_EQ(HeaderText(), L"   Name (2)");
  adapter_->RemoveAll();
  EXPECT_EQ(HeaderText(), L"   Name");
}

TEST_F(MediaListView, NameCellsRouteTheirTipToTheListsTooltip) {
  // The manager gets the name cell's handle, and the text must arrive once at the fake tip that
  // SetTooltip gave the adapter.
  SMgrTooltip manager(*host_);
  FakeTip tip;
  adapter_->SetTooltip(&tip, &manager);
  adapter_->AddFiles({L"/m/a.mp4", L"/m/b.mp4"});
  view_->OnDataSetChanged();  // rows are filled again
  ui::SWindow* name = Cell(1, L"name");
  ASSERT_NE(name, nullptr);
  manager.UpdateTip(name->GetHandle(), {}, L"/m/b.mp4", 100);
  EXPECT_EQ(tip.texts, (std::vector<std::wstring>{L"/m/b.mp4"}));
}

TEST_F(MediaListView, RowButtonsActOnTheirOwnRow) {
  adapter_->AddFiles({L"/m/0.mp4", L"/m/1.mp4", L"/m/2.mp4"});
  InfoItemPtr second = adapter_->ItemAt(1);
  second->runState = 2;
  // The start button on a finished row (runState 2) asks the controller to convert that row's item
  // with state 2.
  Cell(1, L"btn_lvstart")->FireCommand();
  EXPECT_EQ(controler_.calls, (std::vector<std::pair<std::wstring, int>>{{L"/m/1.mp4", 2}}));

  // A running row stays, with the busy tip.
  second->runState = 1;
  // On a running row, remove only shows the two-line busy tip with no cancel text, and the row
  // stays.
  Cell(1, L"btn_lvremove")->FireCommand();
  ASSERT_EQ(prompt_->tips.size(), 1u);
  EXPECT_EQ(prompt_->tips[0].lines, (std::vector<std::wstring>{L"正在执行转换操作中！", L"请在转换完成后再执行此操作。"}));
  EXPECT_EQ(prompt_->tips[0].cancelText, L"");
  EXPECT_EQ(adapter_->GetCount(), 3);

  // An idle row is removed only on "确认".
  prompt_->tipAnswer = 2;
  Cell(2, L"btn_lvremove")->FireCommand();
  EXPECT_EQ(prompt_->tips.back().lines, (std::vector<std::wstring>{L"是否从列表中移除该文件？"}));
  EXPECT_EQ(prompt_->tips.back().cancelText, L"取消");
  EXPECT_EQ(adapter_->GetCount(), 3);
  prompt_->tipAnswer = 1;
  // Row 0 goes while the question about row 2 is open: the right item still goes.
  prompt_->during = [&] {
    prompt_->during = nullptr;
    adapter_->RemoveAt(0);
  };
  Cell(2, L"btn_lvremove")->FireCommand();
  ASSERT_EQ(adapter_->GetCount(), 1);
  EXPECT_EQ(adapter_->ItemAt(0), second);
}

TEST_F(MediaListView, SettingsButtonOffersTheCeilingAndQueuesOnOk) {
  std::vector<std::int64_t> ceilings;
  int answer = 2;
  // The dialog records the ceiling it is offered and sets a target rate on answer 1; any other
  // answer leaves the item unchanged.
  adapter_->SetSettingsDialog([&](CPInfoItem& item, std::int64_t ceiling) {
    ceilings.push_back(ceiling);
    if (answer == 1) item.targetVideoBps = 500'000;
    return answer;
  });
  adapter_->AddFiles({L"/m/v.mp4"});
  InfoItemPtr item = adapter_->ItemAt(0);
  {
    std::lock_guard lock(item->mutex);
    item->width = 1920;
    item->height = 1080;
    item->videoKbps = 1234;
  }
  // Answer 2 queues nothing; answer 1 then queues the item with state 0.
  Cell(0, L"btn_lvsetting")->FireCommand();
  EXPECT_TRUE(controler_.calls.empty());
  answer = 1;
  Cell(0, L"btn_lvsetting")->FireCommand();
  // Both openings offer 863000: 1234 kbps is 1,234,000 bit/s, and 70 % of that is 863,800, rounded
  // down to whole thousands. That is below the 2,073,600 pixels of 1920×1080.
  EXPECT_EQ(ceilings, (std::vector<std::int64_t>{863000, 863000}));
  EXPECT_EQ(controler_.calls, (std::vector<std::pair<std::wstring, int>>{{L"/m/v.mp4", 0}}));
}

// Like MediaListView, but with a load callback that accepts every file.
class LoadedMediaListView : public MediaListView {
 protected:
  std::shared_ptr<CPCompressAdapter> MakeAdapter() override {
    return std::make_shared<CPCompressAdapter>(nullptr, nullptr, &controler_, nullptr, [](CPInfoItem&) { return 0; });
  }
};

// Files reach an open page through its loading thread, which only appends;
// the page's refresh on the UI thread must bring them on screen.
TEST_F(LoadedMediaListView, RowsAppendedByTheLoaderShowOnTheNextRefresh) {
  adapter_->AddFiles({L"/m/first.mp4"});
  std::thread loader([&] {
    EXPECT_TRUE(adapter_->AddFile(L"/m/second.mp4"));
    EXPECT_TRUE(adapter_->AddFile(L"/m/third.mp4"));
  });
  // Joining first ensures both appends have finished. No OnDataSetChanged is called here, yet
  // after UpdateHeaderText the view shows all three panels.
  loader.join();
  adapter_->UpdateHeaderText();
  EXPECT_EQ(HeaderText(), L"   Name (3)");
  EXPECT_EQ(view_->GetVisiblePanelCount(), 3);
  EXPECT_EQ(Text(2, L"name"), L"third.mp4");
}

// The lower of the pixel count and 70 % of the source rate in bits; the rate case ends on a whole
// thousand. For example, 640×360 gives 230,400 against 3,500,000.
TEST(VideoSettingsCeiling, PixelsOrSeventyPercentOfTheSourceRate) {
  EXPECT_EQ(VideoSettingsCeiling(1920, 1080, 1234), 863000);   // 1 234 000 < 2 073 600
  EXPECT_EQ(VideoSettingsCeiling(640, 360, 5000), 230400);     // the pixels are lower
  EXPECT_EQ(VideoSettingsCeiling(100, 100, 9), 6000);          // 9000/10*7 = 6300, down to thousands
}

TEST(CPCompressAdapterStart, StartAllResetsOnlyWhatIsNotQueuedOrRunning) {
  RecordingControler c;
  CPCompressAdapter a(nullptr, nullptr, &c, nullptr, nullptr);
  a.AddFiles({L"/m/run.mp4", L"/m/done.mp4"});
  // One running item and one finished item.
  InfoItemPtr run = a.ItemAt(0), done = a.ItemAt(1);
  run->runState = 1;
  run->progress = 40;
  done->runState = 2;
  done->result = 1;
  // StartAll leaves the running item's state and progress alone but resets the finished one to
  // state 0 and result 0; both still go to the controller.
  EXPECT_TRUE(a.StartAll());
  EXPECT_EQ(run->runState.load(), 1);
  EXPECT_EQ(run->progress.load(), 40);
  EXPECT_EQ(done->runState.load(), 0);
  EXPECT_EQ(done->result.load(), 0);
  EXPECT_EQ(c.started.size(), 2u);
}

}  // namespace
}  // namespace tw::ui
