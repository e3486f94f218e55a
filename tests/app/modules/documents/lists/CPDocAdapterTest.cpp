// The Office and PDF lists drawn by the real list view: listing, the empty
// state, the status cell per item state, moves, and the row buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/modules/documents/lists/CPDocAdapter.h"
#include "tests/app/ui/lists/ListViewFixture.h"

using namespace tw::modules::documents;
using namespace tw::ui;

namespace tw::modules::documents {
namespace {

// A minimal layout: "hint" and "right" sit outside the list, so the adapter can show or disable
// them. The template names every cell the adapter fills per row.
const char* kListXml =
    "<window name=\"root\" pos=\"0,0,-0,-0\">"
    "<window name=\"hint\" pos=\"0,0,10,10\"/><window name=\"right\" pos=\"10,0,20,10\"/>"
    "<mclistviewex name=\"lv\" pos=\"0,20,-0,-0\" headerHeight=\"30px\" sbWidth=\"10px\">"
    "<header2 name=\"hdr\"><items><item width=\"200\">x</item><item width=\"100\">y</item></items></header2>"
    "<template itemHeight=\"40px\">"
    "<text name=\"itemFileName\"/><text name=\"itemSize\"/><text name=\"itemCompressSize\"/>"
    "<window name=\"winStatus\"><img name=\"iconStatus\"/>"
    "<window name=\"winState\"><text name=\"itemTextStatus\"/></window>"
    "<window name=\"winProgress\"><progress name=\"proProgress\" max=\"100\"/></window></window>"
    "<button name=\"btnLvStart\"/><button name=\"btnLvRemove\"/>"
    "</template></mclistviewex></window>";

// Disabling "right" before the adapter exists lets the first test see the adapter enable it.
class DocListView : public test::TListViewFixture<CPPDFAdapter, IDocControler> {
 protected:
  const char* ListXml() const override { return kListXml; }
  std::shared_ptr<CPPDFAdapter> MakeAdapter() override {
    hint_ = host_->FindChildByName(L"hint");
    right_ = host_->FindChildByName(L"right");
    right_->EnableWindow(false);
    return std::make_shared<CPPDFAdapter>(hint_, right_, &controler_);
  }

  // Item paths in the adapter's current list order.
  std::vector<std::wstring> Paths() {
    std::vector<std::wstring> out;
    for (const auto& item : adapter_->Items()) out.push_back(item->path);
    return out;
  }

  ui::SWindow* hint_ = nullptr;
  ui::SWindow* right_ = nullptr;
};

TEST_F(DocListView, AddingAndRemovingFollowTheEmptyState) {
  EXPECT_EQ(adapter_->AddFiles({L"/d/a.pdf", L"/d/b.pdf", L"/d/c.pdf"}), 3);
  EXPECT_FALSE(hint_->IsVisible());
  EXPECT_FALSE(right_->IsDisabled());
  // The first header column shows the row count once the list is not empty.
  EXPECT_EQ(header_->GetItem(0).text, L"   Name (3)");
  // Listed paths are compared exactly: another letter case is another row.
  EXPECT_EQ(adapter_->AddFiles({L"/d/a.pdf"}), 0);
  EXPECT_EQ(adapter_->AddFiles({L"/d/A.pdf"}), 1);
  // AddFile reports false for a path already listed, just as AddFiles counts 0 for it.
  EXPECT_FALSE(adapter_->AddFile(L"/d/b.pdf"));
  EXPECT_TRUE(adapter_->AddFile(L"/d/e.PDF"));
  EXPECT_EQ(adapter_->ItemAt(4)->extension, L"PDF");  // a PDF item keeps its case
  EXPECT_EQ(adapter_->GetCount(), 5);

  // RemoveItem returns the removed path, and "" for an item not in the list. RemoveAt ignores
  // indexes out of range.
  EXPECT_EQ(adapter_->RemoveItem(adapter_->ItemAt(1).get()), L"/d/b.pdf");
  CPOfficeItem stranger(L"/d/x.pdf", OfficeItemKind::Pdf);
  EXPECT_EQ(adapter_->RemoveItem(&stranger), L"");
  adapter_->RemoveAt(-1);
  adapter_->RemoveAt(9);
  EXPECT_EQ(adapter_->GetCount(), 4);
  while (adapter_->GetCount() > 1) adapter_->RemoveAt(0);
  // The hint and the disabled "right" window come back only when the last row goes.
  EXPECT_FALSE(hint_->IsVisible());
  adapter_->RemoveAt(0);
  EXPECT_TRUE(hint_->IsVisible());
  EXPECT_TRUE(right_->IsDisabled());
  EXPECT_EQ(header_->GetItem(0).text, L"   Name");
  // A removed path can be listed again.
  EXPECT_EQ(adapter_->AddFiles({L"/d/b.pdf"}), 1);
  adapter_->RemoveAll();
  EXPECT_TRUE(hint_->IsVisible());
  EXPECT_EQ(adapter_->GetCount(), 0);
}

// The Office adapter works with no hint, no right window and no controller. Its extension is
// lower-cased, and its title is the file name without the extension.
TEST_F(DocListView, OfficeRowsLowerCaseTheirExtension) {
  CPOfficeAdapter office(nullptr, nullptr, nullptr);
  office.AddFiles({L"/d/Memo.DOCX"});
  EXPECT_EQ(office.ItemAt(0)->extension, L"docx");
  EXPECT_EQ(office.ItemAt(0)->title, L"Memo");
}

// One row per state: 0 idle, 1 running, 2 done, 3 failed, and 9, a status no branch knows.
TEST_F(DocListView, EachStatusDrawsItsCell) {
  adapter_->AddFiles({L"/d/idle.pdf", L"/d/running.pdf", L"/d/done.pdf", L"/d/failed.pdf", L"/d/odd.pdf"});
  auto running = adapter_->ItemAt(1), done = adapter_->ItemAt(2), failed = adapter_->ItemAt(3), odd = adapter_->ItemAt(4);
  running->status = 1;
  running->runState = 1;
  // 99.9 is truncated, not rounded: the text reads "99 %" and the bar 99.
  running->percent = 99.9;
  done->status = 2;
  done->runState = 2;
  done->percent = 100;
  {
    std::lock_guard lock(done->mutex);
    done->resultSizeText = L"1.5 KB";
  }
  failed->status = 3;
  failed->runState = 2;
  failed->percent = 37;
  {
    std::lock_guard lock(failed->mutex);
    failed->code = -3;
    failed->errorText = L"输出路径错误";
  }
  odd->status = 9;
  odd->runState = 1;
  odd->percent = 12;
  // Redraws every row, so the cells reflect the states set above.
  view_->OnDataSetChanged();

  struct Row {
    int row;
    std::wstring text, tip, cursor, startSkin, progress, posSkin;
    // A running row cannot be removed. Only a failed row gets the error tip, the hand cursor and
    // the second bar skin.
    bool icon, progressShown, removable;
  } const rows[] = {
      {0, L"Pending", L"", L"arrow", L"list_btn_start", L"0", L"list_progress_bar_pos1",
       false, false, true},
      {1, L"99 %", L"", L"arrow", L"list_btn_cancel", L"99", L"list_progress_bar_pos1",
       false, true, false},
      {2, L"100 %", L"", L"arrow", L"list_btn_rerun", L"100", L"list_progress_bar_pos1",
       true, true, true},
      {3, L"Failed", L"Error code: -3\nError message: 输出路径错误", L"hand",
       L"list_btn_rerun", L"37", L"list_progress_bar_pos2", true, true, true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Text(r.row, L"itemTextStatus"), r.text) << r.row;
    EXPECT_EQ(Cell(r.row, L"winStatus")->GetToolTipText(), r.tip) << r.row;
    EXPECT_EQ(Attr(r.row, L"winStatus", L"cursor"), r.cursor) << r.row;
    EXPECT_EQ(Attr(r.row, L"btnLvStart", L"skin"), r.startSkin) << r.row;
    EXPECT_EQ(Attr(r.row, L"proProgress", L"value"), r.progress) << r.row;
    EXPECT_EQ(Attr(r.row, L"proProgress", L"posSkin"), r.posSkin) << r.row;
    EXPECT_EQ(Cell(r.row, L"iconStatus")->IsVisible(), r.icon) << r.row;
    EXPECT_EQ(Cell(r.row, L"winProgress")->IsVisible(), r.progressShown) << r.row;
    EXPECT_EQ(Cell(r.row, L"btnLvRemove")->IsDisabled(), !r.removable) << r.row;
  }
  EXPECT_EQ(Attr(2, L"iconStatus", L"skin"), L"list_icon_success");
  EXPECT_EQ(Attr(3, L"iconStatus", L"skin"), L"list_icon_fail");
  EXPECT_EQ(Text(2, L"itemCompressSize"), L"1.5 KB");
  // A row with no result shows "--" as its compressed size.
  EXPECT_EQ(Text(0, L"itemCompressSize"), L"--");
  EXPECT_EQ(Text(1, L"itemFileName"), L"running.pdf");
  EXPECT_EQ(Cell(1, L"itemFileName")->GetToolTipText(), L"/d/running.pdf");
  // An unknown status draws only the start button, the bar and the texts above it.
  EXPECT_EQ(Attr(4, L"btnLvStart", L"skin"), L"list_btn_cancel");
  EXPECT_EQ(Attr(4, L"proProgress", L"value"), L"12");
  EXPECT_NE(Text(4, L"itemTextStatus"), L"12 %");
}

// The selected rows, in their order, move in front of the row that was at the target index. For
// example, P and R before T gives Q, S, P, R, T. Moving R before S, where it already stands,
// changes nothing.
TEST_F(DocListView, MovesFollowTheListOrder) {
  struct Case {
    std::vector<int> selection;
    int target;
    std::vector<std::wstring> order;
  } const cases[] = {
      {{0, 2}, 4, {L"Q", L"S", L"P", L"R", L"T"}},
      {{4}, 0, {L"T", L"P", L"Q", L"R", L"S"}},
      {{1}, 3, {L"P", L"R", L"Q", L"S", L"T"}},
      {{2}, 3, {L"P", L"Q", L"R", L"S", L"T"}},
  };
  for (const auto& c : cases) {
    adapter_->RemoveAll();
    adapter_->AddFiles({L"P", L"Q", L"R", L"S", L"T"});
    std::vector<int> selection = c.selection;
    EXPECT_TRUE(adapter_->MoveItems(c.target, selection));
    EXPECT_EQ(Paths(), c.order);
  }
  adapter_->RemoveAll();
  std::vector<int> none{0};
  // On an empty list, a selection that names a missing row still reports true.
  EXPECT_TRUE(adapter_->MoveItems(0, none));
}

// An empty list starts nothing and reports false. Otherwise every row is handed to the controller
// and reset: status, runState and percent to 0, and the result size to "--".
TEST_F(DocListView, StartAllResetsIdleRowsAndSkipsAnEmptyList) {
  EXPECT_FALSE(adapter_->StartAll());
  EXPECT_TRUE(controler_.started.empty());
  adapter_->AddFiles({L"/d/a.pdf", L"/d/b.pdf"});
  auto a = adapter_->ItemAt(0);
  a->status = 3;
  a->runState = 2;
  a->percent = 40;
  {
    std::lock_guard lock(a->mutex);
    a->resultSizeText = L"9 KB";
  }
  EXPECT_TRUE(adapter_->StartAll());
  EXPECT_EQ(controler_.started.size(), 2u);
  EXPECT_EQ(a->status.load(), 0);
  EXPECT_EQ(a->runState.load(), 0);
  EXPECT_EQ(a->percent.load(), 0);
  std::lock_guard lock(a->mutex);
  EXPECT_EQ(a->resultSizeText, L"--");
}

TEST_F(DocListView, RowButtonsActOnTheirOwnRow) {
  adapter_->AddFiles({L"/d/0.pdf", L"/d/1.pdf", L"/d/2.pdf"});
  auto second = adapter_->ItemAt(1);
  second->runState = 2;
  // The start button passes the row's path and its current runState to the controller.
  Cell(1, L"btnLvStart")->FireCommand();
  EXPECT_EQ(controler_.calls, (std::vector<std::pair<std::wstring, int>>{{L"/d/1.pdf", 2}}));

  // A row queued since it was drawn stays, with the busy tip.
  second->runState = 1;
  Cell(1, L"btnLvRemove")->FireCommand();
  ASSERT_EQ(prompt_->tips.size(), 1u);
  EXPECT_EQ(prompt_->tips[0].lines, (std::vector<std::wstring>{L"正在执行转换操作中！", L"请在转换完成后再执行此操作。"}));
  EXPECT_EQ(adapter_->GetCount(), 3);

  // Answer 2 declines the removal and answer 1 confirms it.
  prompt_->tipAnswer = 2;
  Cell(2, L"btnLvRemove")->FireCommand();
  EXPECT_EQ(prompt_->tips.back().lines, (std::vector<std::wstring>{L"是否从列表中移除该文件？"}));
  EXPECT_EQ(adapter_->GetCount(), 3);
  prompt_->tipAnswer = 1;
  // Row 0 is removed while the prompt is open, yet the row whose button was clicked (/d/2.pdf) is
  // the one removed. The adapter removes the clicked item, not whatever now sits at its old index.
  prompt_->during = [&] {
    prompt_->during = nullptr;
    adapter_->RemoveAt(0);
  };
  Cell(2, L"btnLvRemove")->FireCommand();
  EXPECT_EQ(Paths(), (std::vector<std::wstring>{L"/d/1.pdf"}));
}

TEST_F(DocListView, RemovingARunningRowCancelsItsMission) {
  adapter_->AddFiles({L"/d/0.pdf", L"/d/1.pdf"});
  auto item = adapter_->ItemAt(1);
  item->status = 1;
  item->runState = 1;
  // Removing a running row passes it to the controller with runState 1, which cancels its mission,
  // and the item is no longer listed.
  adapter_->RemoveAt(1);
  EXPECT_EQ(controler_.calls, (std::vector<std::pair<std::wstring, int>>{{L"/d/1.pdf", 1}}));
  EXPECT_FALSE(item->IsListed());
}

}  // namespace
}  // namespace tw::modules::documents
