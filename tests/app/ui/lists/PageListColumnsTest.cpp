// The pages' lists as the main window lays them out (the page's part is
// 796 x 538 at 100 %): every column, the status and the row buttons
// included, fits the list beside its vertical scroll bar, at 100 and 150 %.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

using namespace tw::ui;

namespace {

struct PageList {
  const char* layout;
  const wchar_t* list;
};

class PageListColumns : public ::testing::TestWithParam<int> {};

TEST_P(PageListColumns, FitTheListAtTheWindowsOwnSize) {
  const int scale = GetParam();
  auto app = shelltest::MakeProgramApp(true, scale);
  for (const PageList& page : {PageList{"PART_GIF_COMPRESS", L"lv_gif"}, PageList{"PART_VIDEO_COMPRESS", L"lv_video"},
                               PageList{"PART_AUDIO_COMPRESS", L"lv_convert"}, PageList{"PART_IMAGE_COMPRESS", L"lv_image"},
                               PageList{"PART_PDF_COMPRESS", L"lvPDF"}, PageList{"PART_OFFICE_COMPRESS", L"lvOffice"}}) {
    SCOPED_TRACE(page.layout);
    app->Resources().AddMemory(L"LAYOUT", L"page_host",
                               std::string("<SOUI size=\"796,538\"><root><part name=\"p\" src=\"LAYOUT:") + page.layout +
                                   "\" pos=\"0,0,-0,-0\"/></root></SOUI>");
    SDlgBaseWnd host(L"page_host");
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

INSTANTIATE_TEST_SUITE_P(Scales, PageListColumns, ::testing::Values(100, 150));

}  // namespace
