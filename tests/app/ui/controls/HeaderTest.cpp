#include <gtest/gtest.h>

#include <tuple>

#include "app/ui/controls/header/SCtrlHeaderCtrl.h"
#include "app/ui/controls/header/SHeaderCtrlEx.h"
#include "platform/ui/paint/Canvas.h"
#include "tests/app/ui/controls/ControlsTestSupport.h"

using namespace tw::ui;

namespace tw::ui {
namespace {

using Header = test::ControlsFixture;

TEST_F(Header, MatchParentKeepsTheLayoutProportions) {
  Host("<header2 name=\"h\" pos=\"0,0\" size=\"848px,30px\" matchParent=\"1\"><items><item width=\"266\">a</item>"
       "<item width=\"104\">b</item><item width=\"104\">c</item></items></header2>");
  auto* h = host_->FindChildByName2<SHeaderCtrlEx>(L"h");
  // 848 is 1.8 times 474 (less rounding): 187.2 -> 187 each, the first takes the rest.
  EXPECT_EQ(h->GetItemWidth(1), 848 * 104 / 474);
  EXPECT_EQ(h->GetItemWidth(2), 848 * 104 / 474);
  EXPECT_EQ(h->GetTotalWidth(), 848);
  EXPECT_EQ(h->GetItemWidth(0), 848 - 2 * (848 * 104 / 474));
}

TEST_F(Header, MatchParentTwoGivesTheRoomBeyondTheLayoutWidthsToTheFirstColumn) {
  // Wider: the second column keeps its layout width, the first takes the
  // rest. Narrower: both keep their layout widths (the list scrolls).
  for (const auto& [width, total, first] : {std::tuple{360, 360, 280}, std::tuple{150, 180, 100}}) {
    Host("<header2 name=\"h\" pos=\"0,0\" size=\"" + std::to_string(width) +
         "px,30px\" matchParent=\"2\"><items><item width=\"100\">a</item><item width=\"80\">b</item></items></header2>");
    auto* h = host_->FindChildByName2<SHeaderCtrlEx>(L"h");
    EXPECT_EQ(h->GetTotalWidth(), total) << width;
    EXPECT_EQ(h->GetItemWidth(0), first) << width;
    EXPECT_EQ(h->GetItemWidth(1), 80) << width;
  }
}

// An indented name header whose trimmed text would fit but whose drawn text
// is cut shows its whole text as a tooltip.
TEST_F(Header, AnIndentedCutItemShowsItsTooltip) {
  Host("<header2 name=\"h\" pos=\"0,0\" size=\"200px,30px\" font=\"size:12\"><items>"
       "<item width=\"60\">a</item><item width=\"140\">b</item></items></header2>");
  auto* h = host_->FindChildByName2<SHeaderCtrlEx>(L"h");
  const int trimmed = Canvas::MeasureText(L"Name (12)", h->GetFont(), 100, false).cx;
  // Room for "Name (12)" but not for the spaces drawn before it.
  ASSERT_TRUE(h->SetItemWidth(0, trimmed + 8 + 2 + 2));
  h->SetItemText(0, L"   Name (12)");
  host_->InjectMouse(ui::WM_MOUSEMOVE, {100, 10});
  EXPECT_EQ(h->GetToolTipText(), L"Name (12)");
}

struct WeightCase {
  int width;
  int scale;
  int nameColumn;  // pixels
};

class CtrlHeaderWeights : public test::ControlsFixture, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(CtrlHeaderWeights, NameColumnTakesTheRoomLeft) {
  const WeightCase& c = GetParam();
  Host("<ctrlheader name=\"h\" pos=\"0,0\" size=\"" + std::to_string(c.width) +
           "px,30px\" matchParent=\"1\"><items><item width=\"266\" weight=\"1\">a</item><item width=\"104\">b</item>"
           "<item width=\"104\">c</item><item width=\"114\">d</item><item width=\"198\">e</item>"
           "<item width=\"82\">f</item></items></ctrlheader>",
       1200, 100);
  auto* h = host_->FindChildByName2<SCtrlHeaderCtrl>(L"h");
  if (c.scale != 100) host_->SetScale(c.scale);
  EXPECT_EQ(h->GetItemWidth(0), c.nameColumn);
  EXPECT_EQ(h->GetItemWidth(1), h->ScalePx(104));
}

INSTANTIATE_TEST_SUITE_P(Widths, CtrlHeaderWeights,
                         ::testing::Values(WeightCase{1000, 100, 398}, WeightCase{868, 100, 266},
                                           // Narrower than the fixed columns: clamped, never negative.
                                           WeightCase{300, 100, 0}));

TEST_F(Header, CtrlHeaderTextAndWidthRules) {
  Host("<ctrlheader name=\"h\" pos=\"0,0\" size=\"500px,30px\"><items><item width=\"100\">a</item>"
       "<item width=\"-20\">b</item></items></ctrlheader>");
  auto* h = host_->FindChildByName2<SCtrlHeaderCtrl>(L"h");
  EXPECT_EQ(h->GetItemWidth(1), 0);  // a negative layout width counts as 0
  EXPECT_TRUE(h->SetItemText(5, L"Files (3)"));
  EXPECT_EQ(h->GetItem(0).text, L"Files (3)");
  EXPECT_FALSE(h->SetItemWidth(0, -1));
  EXPECT_FALSE(h->SetItemWidth(0, 101));  // above the sum of base widths
  EXPECT_FALSE(h->SetItemWidth(2, 10));
  EXPECT_TRUE(h->SetItemWidth(0, 60));
  EXPECT_EQ(h->GetItemWidth(0), 60);
  Host("<ctrlheader name=\"e\" pos=\"0,0\" size=\"500px,30px\"/>");
  EXPECT_FALSE(host_->FindChildByName2<SCtrlHeaderCtrl>(L"e")->SetItemText(0, L"x"));
}

}  // namespace
}  // namespace tw::ui
