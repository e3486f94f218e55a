/*
 * Checks the CZipAdpter list adapter and the ZipNameLess order it uses. A case table tests the
 * comparison on its own. The fixture lists browse.zip on an ArchiveListing worker, hosts an
 * SMCListViewEx with five text columns, and gives it FolderRows for the root. Each test then moves
 * between folders with OpenedFolder and SetEntries plus NotifyChanged, and reads cell texts and
 * attributes from the item panels. The last test clicks rows to build a selection, turns it into
 * item indices with CollectExtractIndices, and extracts them with a real ArchiveReader.
 */
#include "app/archive/dialogs/CZipAdpter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/archive/dialogs/ArchiveListing.h"
#include "app/archive/dialogs/BrowseFolder.h"
#include "app/archive/dialogs/ExtractSelection.h"
#include "app/core/text/SizeFormat.h"
#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "tests/app/ui/controls/ControlsTestSupport.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"

using namespace tw::archive;
using namespace tw::core;
using namespace tw::ui;

namespace {

using tw::ui::SMCListViewEx;
using tw::testing::FixtureW;
namespace F = tw::sevenzip::Formats;

// Each case says whether a sorts strictly before b. Digit runs compare by value, so 2 < 10 and
// x007 < x8 because 7 < 8. Letters compare without case, so a < B < c, while B and b are not less
// in either direction.
TEST(ZipNameLess, NaturalCaseInsensitiveOrder) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool less;
  };
  const Case cases[] = {
      {L"file2", L"file10", true}, {L"file10", L"file2", false}, {L"a9", L"a10", true},
      {L"a", L"B", true},          {L"B", L"c", true},           {L"B", L"b", false},
      {L"b", L"B", false},         {L"ab", L"abc", true},        {L"x007", L"x8", true},
      {L"z", L"文件", true},
  };
  // Adding 0 turns each first wchar_t into an integer, so a failure message shows the code unit
  // instead of trying to stream a wide character.
  for (const Case& c : cases) EXPECT_EQ(ZipNameLess(c.a, c.b), c.less) << (c.a[0] + 0) << " " << (c.b[0] + 0);
}

// Go-up rows become "..", so expectations can spell out the back row among real names.
std::vector<std::wstring> Names(const CZipAdpter& adapter) {
  std::vector<std::wstring> out;
  for (ArchiveEntry* e : adapter.Entries()) out.push_back(e->goUp ? L".." : e->name);
  return out;
}

// The preview list over browse.zip, listed on the worker like the dialog does.
class Browser : public tw::ui::test::ControlsFixture {
 protected:
  // Waits for the finish callback with up to 60000 sleeps of 1 ms, roughly a minute. The flag is
  // atomic because the callback runs on the worker. Only after that are the tree and the view
  // built.
  void SetUp() override {
    ControlsFixture::SetUp();
    std::atomic<bool> done{false};
    // Only the callback's arrival matters; its count and text arguments are ignored.
    listing_.Start(FixtureW("browse.zip"), F::Zip, L"", {{}, [&](std::uint64_t, const std::wstring&) { done = true; }});
    for (int i = 0; i < 60000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(done);
    listing_.Stop();
    // The inner text names filename, isEncrypted, size, packSize and datetime are the names Cell()
    // looks up in each item panel. The Name column is 200 px wide, so ClickRow's 40 px offset
    // lands inside it.
    Host("<mclistviewex name=\"lv\" pos=\"0,0,-0,-0\" headerHeight=\"30px\" sbWidth=\"10px\" canSwapItem=\"0\">"
         "<header2 name=\"hdr\"><items><item width=\"200\">Name</item><item width=\"20\">E</item>"
         "<item width=\"80\">Size</item><item width=\"80\">Packed</item><item width=\"150\">Date</item>"
         "</items></header2><template itemHeight=\"30px\"><text name=\"col1\"><text name=\"filename\"/></text>"
         "<text name=\"col2\"><text name=\"isEncrypted\"/></text><text name=\"col3\"><text name=\"size\"/></text>"
         "<text name=\"col4\"><text name=\"packSize\"/></text><text name=\"col5\"><text name=\"datetime\"/>"
         "</text></template></mclistviewex>",
         600, 400);
    view_ = host_->FindChildByName2<SMCListViewEx>(L"lv");
    ASSERT_NE(view_, nullptr);
    // A null folder gives the root rows, which have no go-up row (see the first expectation of the
    // next test).
    adapter_ = std::make_shared<CZipAdpter>(FolderRows(listing_.Tree(), nullptr));
    ASSERT_TRUE(view_->SetAdapter(adapter_));
  }
  // OpenedFolder fails for a file row, and the ASSERT then returns before any rows change. Row 0
  // in a subfolder is the go-up row and opens the parent. Advance(50) lets the view lay out the
  // new rows before Cell() reads their panels.
  void Open(int row) {
    ArchiveEntry* folder = nullptr;
    ASSERT_TRUE(OpenedFolder(adapter_->EntryAt(row), folder));
    adapter_->SetEntries(FolderRows(listing_.Tree(), folder));
    adapter_->NotifyChanged();
    Advance(50);
  }
  // Matches on e->name, so it never finds the go-up row; an absent name gives -1.
  int RowOf(const std::wstring& name) const {
    for (int i = 0; i < static_cast<int>(adapter_->Entries().size()); ++i)
      if (adapter_->Entries()[i]->name == name) return i;
    return -1;
  }
  // A row without a built item panel yields nullptr instead of a crash.
  tw::ui::SWindow* Cell(int row, const wchar_t* name) const {
    tw::ui::SItemPanel* p = view_->GetItemPanel(row);
    return p ? p->FindChildByName(name) : nullptr;
  }
  // Clicks 40 px in from the row's left edge at its vertical middle. Passing MK_CONTROL in keys
  // adds the row to the selection.
  void ClickRow(int row, unsigned keys = 0) {
    tw::ui::Rect r = view_->GetItemRect(row);
    Click({r.left + 40, (r.top + r.bottom) / 2}, keys);
  }

  ArchiveListing listing_;
  SMCListViewEx* view_ = nullptr;
  std::shared_ptr<CZipAdpter> adapter_;
};

// In each folder, subfolders come first, then files, and each group is in ZipNameLess order. From
// inner, Open(0) goes to zeta (2 rows), then to top (9 rows), then to the root, which has no go-up
// row.
TEST_F(Browser, FoldersFirstThenFilesInNaturalOrderAndBackUp) {
  EXPECT_EQ(Names(*adapter_), (std::vector<std::wstring>{L"top", L"readme.md", L"übersicht.txt"}));
  Open(0);
  EXPECT_EQ(Names(*adapter_), (std::vector<std::wstring>{L"..", L"Alpha", L"zeta", L"文件夹", L"a.txt", L"B.txt",
                                                         L"c.txt", L"file2.txt", L"file10.txt"}));
  Open(RowOf(L"zeta"));
  EXPECT_EQ(Names(*adapter_), (std::vector<std::wstring>{L"..", L"inner"}));
  Open(RowOf(L"inner"));
  EXPECT_EQ(Names(*adapter_), (std::vector<std::wstring>{L"..", L"deep.bin"}));
  Open(0);
  Open(0);
  EXPECT_EQ(Names(*adapter_).size(), 9u);
  Open(0);
  EXPECT_EQ(Names(*adapter_), (std::vector<std::wstring>{L"top", L"readme.md", L"übersicht.txt"}));
  ArchiveEntry* none = nullptr;
  // Row 1 of the root is readme.md, a file, so OpenedFolder reports false.
  EXPECT_FALSE(OpenedFolder(adapter_->EntryAt(1), none));  // a file opens nothing
}

// The go-up row shows the label text in blue with empty size and date. A file row is grey. Each
// fixture file holds its own path three times (see the extract test), so a.txt is 9 × 3 = 27 bytes
// before formatting.
TEST_F(Browser, RowsShowNameSizeAndTheGoUpRow) {
  Open(0);
  ASSERT_NE(Cell(0, L"filename"), nullptr);
  EXPECT_EQ(Cell(0, L"filename")->GetWindowText(), L".. (up one level)");  // English pack
  EXPECT_EQ(Cell(0, L"filename")->GetAttribute(L"colorText"), L"#017FFF");
  EXPECT_EQ(Cell(0, L"size")->GetWindowText(), L"");
  EXPECT_EQ(Cell(0, L"datetime")->GetWindowText(), L"");
  int unicode = RowOf(L"文件夹");
  EXPECT_EQ(Cell(unicode, L"filename")->GetWindowText(), L"文件夹");
  int a = RowOf(L"a.txt");
  EXPECT_EQ(Cell(a, L"filename")->GetAttribute(L"colorText"), L"#333333");
  EXPECT_EQ(Cell(a, L"size")->GetWindowText(), FormatFileSize(std::string("top/a.txt").size() * 3));
  EXPECT_EQ(Cell(a, L"isEncrypted")->GetWindowText(), L"");
  // Only the date prefix is checked, so the exact day and time layout is not fixed by this test.
  EXPECT_NE(Cell(a, L"datetime")->GetWindowText().find(L"2020-01-0"), std::wstring::npos);
}

// Selects file2.txt, ctrl-adds the folder, then ctrl-clicks the go-up row. Only two entries come
// back. CollectExtractIndices expands the folder into its one file, and the folder itself adds no
// index, so two indices reach the reader.
TEST_F(Browser, ClickedSelectionExtractsJustThoseItems) {
  Open(0);
  int file2 = RowOf(L"file2.txt");
  int unicode = RowOf(L"文件夹");
  ClickRow(file2);
  ClickRow(unicode, tw::ui::MK_CONTROL);
  ClickRow(0, tw::ui::MK_CONTROL);  // the go-up row never extracts
  std::vector<ArchiveEntry*> selected = adapter_->SelectedEntries();
  ASSERT_EQ(selected.size(), 2u);
  std::vector<std::uint32_t> indices = CollectExtractIndices(selected, listing_.Tree().itemsCount);
  ASSERT_EQ(indices.size(), 2u);  // file2.txt and 数据.txt; the made-up folder has no item

  tw::testing::TempFolder out;
  tw::sevenzip::ArchiveReader reader(FixtureW("browse.zip"), F::Zip);
  reader.Extract(out.PathW(), indices);
  // A file's content is its archive path written three times, which also gives the sizes checked
  // above.
  EXPECT_EQ(tw::testing::ReadFile(out / "top/file2.txt"), std::string("top/file2.txt") + "top/file2.txt" + "top/file2.txt");
  EXPECT_TRUE(tw::testing::FileExists(out / "top/文件夹/数据.txt"));
  EXPECT_FALSE(tw::testing::FileExists(out / "top/a.txt"));
  EXPECT_FALSE(tw::testing::FileExists(out / "readme.md"));
}

}  // namespace
