// The pages' lists as the main window lays them out (the page's part is
// 892 x 538 at 100 %): every column, the status and the row buttons
// included, fits the list beside its vertical scroll bar, at 100, 150 and
// 200 %; a row of real values shows its numbers whole, a typical name whole,
// and a name too long for its column ends in an ellipsis and shows itself
// whole as a tooltip; a finished or failed row's status shows whole beside
// its icon.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/lists/SMcAdapterBaseEx.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/ui/paint/Canvas.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/platform/ui/TextFitCheck.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

using namespace tw::ui;

namespace {

struct PageList {
  const char* layout;
  const wchar_t* list;
};

class PageListColumns : public ::testing::TestWithParam<int> {};

// The name of a layout that holds the page's part at the main window's size.
const wchar_t* PageHost(tw::ui::UiApp& app, const char* layout) {
  app.Resources().AddMemory(L"LAYOUT", L"page_host",
                            std::string("<SOUI size=\"892,538\"><root><part name=\"p\" src=\"LAYOUT:") + layout +
                                "\" pos=\"0,0,-0,-0\"/></root></SOUI>");
  return L"page_host";
}

TEST_P(PageListColumns, FitTheListAtTheWindowsOwnSize) {
  const int scale = GetParam();
  auto app = shelltest::MakeProgramApp(true, scale);
  for (const PageList& page : {PageList{"PART_GIF_COMPRESS", L"lv_gif"}, PageList{"PART_VIDEO_COMPRESS", L"lv_video"},
                               PageList{"PART_AUDIO_COMPRESS", L"lv_convert"}, PageList{"PART_IMAGE_COMPRESS", L"lv_image"},
                               PageList{"PART_PDF_COMPRESS", L"lvPDF"}, PageList{"PART_OFFICE_COMPRESS", L"lvOffice"}}) {
    SCOPED_TRACE(page.layout);
    SDlgBaseWnd host(PageHost(*app, page.layout));
    ASSERT_NE(host.Create(nullptr, scale), nullptr);
    host.UpdateLayout();
    auto* view = host.FindChildByName2<tw::ui::SMCListViewEx>(page.list);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetHeader(), nullptr);
    // The columns fill the list, and their layout widths, below which they
    // do not shrink, leave room for the vertical scroll bar.
    const int rows = view->GetRowsArea().Width();
    // (Widths kept at 100 % lose a pixel each to rounding at 150 %.)
    EXPECT_LE(view->GetHeader()->GetTotalWidth(), rows);
    EXPECT_GE(view->GetHeader()->GetTotalWidth(), rows - view->GetHeader()->GetItemCount());
    EXPECT_FALSE(view->GetScrollBar(false).shown);
    const std::string xml = twtest::ReadFile(twtest::SourceDir() + "/app/res/LAYOUT/" + page.layout + ".xml");
    const std::regex item("<item width=\"([0-9]+)\"");
    int layoutWidth = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator(); ++it)
      layoutWidth += std::stoi((*it)[1]);
    EXPECT_LE(layoutWidth * scale / 100, rows - 8 * scale / 100);
  }
}

// One row whose cells show the given texts, dressed further by `dress`.
class CellsAdapter : public SMcAdapterBaseEx {
 public:
  explicit CellsAdapter(std::map<std::wstring, std::wstring> texts, std::function<void(SWindow&)> dress = {})
      : texts_(std::move(texts)), dress_(std::move(dress)) {}
  int GetCount() override { return 1; }
  void GetView(int, SWindow* panel, const tw::ui::LayoutNode& templateNode) override {
    if (panel->GetChildrenCount() == 0) panel->CreateChildrenFromNodes(templateNode.children);
    firstColumn_ = panel->FindChildByName(L"col0") ? 0 : 1;
    for (const auto& [name, text] : texts_)
      if (SWindow* w = panel->FindChildByName(name)) w->SetWindowText(text);
    if (dress_) dress_(*panel);
  }
  std::wstring GetColumnName(int column) override { return L"col" + std::to_wstring(column + firstColumn_); }
  bool MoveItems(int, std::vector<int>&) override { return false; }

 private:
  std::map<std::wstring, std::wstring> texts_;
  std::function<void(SWindow&)> dress_;
  int firstColumn_ = 0;
};

struct PageRow {
  const char* layout;
  const wchar_t* list;
  const wchar_t* nameCell;
  std::map<std::wstring, std::wstring> values;  // cells that must show whole
};

TEST_P(PageListColumns, RowsShowRealValuesWholeAndCutNamesWithATooltip) {
  const int scale = GetParam();
  auto app = shelltest::MakeProgramApp(true, scale);
  const std::wstring longName = L"IMG_20240712_183045_beach.jpeg";  // 30 characters
  const std::wstring typicalName = L"holiday-notes-1.docx";            // 20 characters
  const std::vector<PageRow> pages = {
      {"PART_IMAGE_COMPRESS", L"lv_image", L"imgname",
       {{L"imgsize", L"999.9 KB"}, {L"zipsize", L"456.7 KB"}, {L"imgresolute", L"1800*1200"},
        {L"item_txt_status", L"Pending"}}},
      {"PART_GIF_COMPRESS", L"lv_gif", L"name",
       {{L"size", L"999.9 KB"}, {L"compresssize", L"456.7 KB"}, {L"ratio", L"1080×2160"},
        {L"item_txt_status", L"Pending"}}},
      {"PART_VIDEO_COMPRESS", L"lv_video", L"name",
       {{L"size", L"999.9 MB"}, {L"compresssize", L"456.7 MB"}, {L"ratio", L"1920×1080"},
        {L"time", L"00:12:34"}, {L"item_txt_status", L"Pending"}}},
      {"PART_AUDIO_COMPRESS", L"lv_convert", L"txt_item_fileName",
       {{L"txt_item_size", L"999.9 KB"}, {L"txt_item_result", L"456.7 KB"}, {L"txt_item_duration", L"00:12:34"},
        {L"item_txt_status", L"Pending"}}},
      {"PART_PDF_COMPRESS", L"lvPDF", L"itemFileName",
       {{L"itemSize", L"999.9 MB"}, {L"itemCompressSize", L"456.7 MB"}, {L"itemTextStatus", L"Pending"}}},
      {"PART_OFFICE_COMPRESS", L"lvOffice", L"itemFileName",
       {{L"itemSize", L"999.9 MB"}, {L"itemCompressSize", L"456.7 MB"}, {L"itemTextStatus", L"Pending"}}},
  };
  for (const PageRow& page : pages) {
    SCOPED_TRACE(page.layout);
    SDlgBaseWnd host(PageHost(*app, page.layout));
    ASSERT_NE(host.Create(nullptr, scale), nullptr);
    auto* view = host.FindChildByName2<tw::ui::SMCListViewEx>(page.list);
    ASSERT_NE(view, nullptr);
    std::map<std::wstring, std::wstring> texts = page.values;
    texts[page.nameCell] = longName;
    ASSERT_TRUE(view->SetAdapter(std::make_shared<CellsAdapter>(texts)));
    view->SetVisible(true);
    host.UpdateLayout();
    SItemPanel* row = view->GetItemPanel(0);
    ASSERT_NE(row, nullptr);
    for (const auto& [name, text] : page.values) {
      SWindow* cell = row->FindChildByName(name);
      ASSERT_NE(cell, nullptr) << tw::ui::Narrow(name);
      const int needs = tw::ui::Canvas::MeasureText(text, cell->GetFont(), cell->GetScale(), false).cx;
      EXPECT_LE(needs, tw::ui::test::InViewOfParents(*cell, cell->GetTextRect()).Width())
          << tw::ui::Narrow(name + L": " + text);
    }
    SWindow* name = row->FindChildByName(page.nameCell);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->GetTextFormat().ellipsis);
    // A long name is whole in its tooltip where its cell cuts it (on the
    // media lists), and needs none where it shows whole.
    const bool cut =
        tw::ui::Canvas::MeasureText(longName, name->GetFont(), scale, false).cx > name->GetTextRect().Width();
    EXPECT_EQ(name->GetToolTipText(), cut ? longName : L"");
    EXPECT_LE(tw::ui::Canvas::MeasureText(typicalName, name->GetFont(), scale, false).cx,
              tw::ui::test::InViewOfParents(*name, name->GetTextRect()).Width());
  }
}

struct StatusCell {
  const char* layout;
  const wchar_t* list;
  const wchar_t* icon;
  const wchar_t* text;
};

// A finished row's "100 %" and a failed row's text, each beside its state
// icon, as the pages' adapters show them, in both languages.
TEST_P(PageListColumns, FinishedAndFailedStatusesShowWhole) {
  const int scale = GetParam();
  const StatusCell cells[] = {
      {"PART_IMAGE_COMPRESS", L"lv_image", L"img_state", L"item_txt_status"},
      {"PART_GIF_COMPRESS", L"lv_gif", L"icon_status", L"item_txt_status"},
      {"PART_VIDEO_COMPRESS", L"lv_video", L"icon_status", L"item_txt_status"},
      {"PART_AUDIO_COMPRESS", L"lv_convert", L"img_state", L"item_txt_status"},
      {"PART_PDF_COMPRESS", L"lvPDF", L"iconStatus", L"itemTextStatus"},
      {"PART_OFFICE_COMPRESS", L"lvOffice", L"iconStatus", L"itemTextStatus"},
  };
  for (const bool english : {true, false}) {
    auto app = shelltest::MakeProgramApp(english, scale);
    const struct {
      std::wstring text;
      const wchar_t* icon;
      const wchar_t* textClass;
    } faces[] = {{L"100 %", L"list_icon_success", L"ft-wryh-13--ct-08AF62"},
                 {app->Tr(L"失败"), L"list_icon_fail", L"ft-wryh-13--ct-F64646"}};
    for (const StatusCell& page : cells) {
      for (const auto& face : faces) {
        SCOPED_TRACE(std::string(page.layout) + (english ? " en " : " zh ") + tw::ui::Narrow(face.text));
        SDlgBaseWnd host(PageHost(*app, page.layout));
        ASSERT_NE(host.Create(nullptr, scale), nullptr);
        auto* view = host.FindChildByName2<tw::ui::SMCListViewEx>(page.list);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->SetAdapter(std::make_shared<CellsAdapter>(
            std::map<std::wstring, std::wstring>{{page.text, face.text}}, [&](SWindow& panel) {
              if (SWindow* icon = panel.FindChildByName(page.icon)) {
                icon->SetVisible(true);
                icon->SetAttribute(L"skin", face.icon);
              }
              if (SWindow* text = panel.FindChildByName(page.text)) {
                text->SetAttribute(L"class", face.textClass);
                text->SetAttribute(L"extend_left", L"4");
              }
            })));
        view->SetVisible(true);
        host.UpdateLayout();
        SItemPanel* row = view->GetItemPanel(0);
        ASSERT_NE(row, nullptr);
        SWindow* icon = row->FindChildByName(page.icon);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->IsVisible());
        SWindow* text = row->FindChildByName(page.text);
        ASSERT_NE(text, nullptr);
        const int needs = tw::ui::Canvas::MeasureText(face.text, text->GetFont(), text->GetScale(), false).cx;
        EXPECT_LE(needs, tw::ui::test::InViewOfParents(*text, text->GetTextRect()).Width());
        // Beside the icon, not under it.
        EXPECT_GE(text->GetTextRect().left, icon->GetWindowRect().right);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, PageListColumns, ::testing::Values(100, 150, 200));

}  // namespace

