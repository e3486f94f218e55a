// The pages' settings panels where the main window is smallest: at 150 %
// on a 1280 x 800 screen, which the window fills. Every element of the
// panel, with every one of its optional rows shown at once, is seen whole,
// where it lies or once the panel is scrolled to it, in both languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/SScrollView.h"
#include "platform/ui/host/UiMessages.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/platform/ui/TextFitCheck.h"

using namespace tw::ui;

namespace {

struct PagePanel {
  const char* layout;
  const wchar_t* panel;
};

constexpr PagePanel kPanels[] = {
    {"PART_IMAGE_COMPRESS", L"winImageRight"}, {"PART_VIDEO_COMPRESS", L"winVideoRight"},
    {"PART_AUDIO_COMPRESS", L"winAudioRight"}, {"PART_GIF_COMPRESS", L"winGifRight"},
    {"PART_PDF_COMPRESS", L"winPDFRight"},     {"PART_OFFICE_COMPRESS", L"winOfficeRight"},
};

// The main window around a page takes 164 x 102 of its own at 100 %.
constexpr int kScale = 150;
constexpr int kPartWidth = 1280 * 100 / kScale - 164;
constexpr int kPartHeight = 800 * 100 / kScale - 102;

// A host the size of the main window's page area, holding the page's layout.
void AddPageHost(tw::ui::UiApp& app, const PagePanel& page) {
  app.Resources().AddMemory(L"LAYOUT", L"page_host",
                            "<SOUI size=\"" + std::to_string(kPartWidth) + "," + std::to_string(kPartHeight) +
                                "\"><root><part name=\"p\" src=\"LAYOUT:" + page.layout +
                                "\" pos=\"0,0,-0,-0\"/></root></SOUI>");
}

void ShowAll(SWindow& w) {
  w.SetVisible(true);
  for (const auto& c : w.Children()) ShowAll(*c);
}

SScrollView* ScrollerOf(SWindow& w, SWindow& panel) {
  for (SWindow* p = w.GetParent(); p; p = p->GetParent()) {
    if (auto* s = dynamic_cast<SScrollView*>(p)) return s;
    if (p == &panel) break;
  }
  return nullptr;
}

class PageSettingsPanels : public ::testing::TestWithParam<bool> {};

TEST_P(PageSettingsPanels, ShowEveryElementWholeAt150PercentOn1280x800) {
  const bool english = GetParam();
  auto app = shelltest::MakeProgramApp(english, kScale);
  for (const PagePanel& page : kPanels) {
    SCOPED_TRACE(page.layout);
    AddPageHost(*app, page);
    SDlgBaseWnd host(L"page_host");
    ASSERT_NE(host.Create(nullptr, kScale), nullptr);
    SWindow* panel = host.FindChildByName(page.panel);
    ASSERT_NE(panel, nullptr);
    ShowAll(*panel);
    host.UpdateLayout();
    std::vector<SWindow*> elements;
    tw::ui::test::ForEachShown(*panel, [&](SWindow& w) {
      if (&w != panel && !w.GetWindowRect().IsEmpty()) elements.push_back(&w);
    });
    ASSERT_GT(elements.size(), 5u);
    for (SWindow* w : elements) {
      // Scrolled so that the element starts the view, or as far as it goes.
      if (SScrollView* scroller = ScrollerOf(*w, *panel))
        scroller->SetScrollPos(scroller->GetScrollPos() + w->GetWindowRect().top - scroller->GetContentRect().top);
      const Rect r = w->GetWindowRect();
      const Rect seen = tw::ui::test::InViewOfParents(*w, r);
      EXPECT_EQ(seen.Height(), r.Height()) << tw::WideToUtf8Lossy(w->GetName()) << " cut at the bottom or top";
      EXPECT_EQ(seen.Width(), r.Width()) << tw::WideToUtf8Lossy(w->GetName()) << " cut at the side";
    }
  }
}

// Where the panel scrolls, the wheel scrolls it with the pointer anywhere
// over it: over its labels, radios and slider, not only over its bar.
TEST(PageSettingsPanelsWheel, ScrollsThePanelFromEveryElementOverIt) {
  auto app = shelltest::MakeProgramApp(true, kScale);
  for (const PagePanel& page : kPanels) {
    SCOPED_TRACE(page.layout);
    AddPageHost(*app, page);
    SDlgBaseWnd host(L"page_host");
    ASSERT_NE(host.Create(nullptr, kScale), nullptr);
    SWindow* panel = host.FindChildByName(page.panel);
    ASSERT_NE(panel, nullptr);
    SScrollView* scroller = nullptr;
    tw::ui::test::ForEachShown(*panel, [&](SWindow& w) {
      if (!scroller) scroller = dynamic_cast<SScrollView*>(&w);
    });
    ASSERT_NE(scroller, nullptr);
    if (scroller->GetViewSize().cy <= scroller->GetContentRect().Height()) continue;  // all in view
    int tried = 0;
    tw::ui::test::ForEachShown(*scroller, [&](SWindow& w) {
      if (&w == scroller || !w.Children().empty()) return;
      scroller->SetScrollPos(0);
      const Rect r = tw::ui::test::InViewOfParents(w, w.GetWindowRect());
      if (r.IsEmpty()) return;
      ++tried;
      host.InjectMouse(WM_MOUSEWHEEL, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 0, -120);
      EXPECT_GT(scroller->GetScrollPos(), 0) << tw::WideToUtf8Lossy(w.GetName()) << " kept the wheel";
    });
    EXPECT_GT(tried, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, PageSettingsPanels, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "en" : "zh"; });

}  // namespace
