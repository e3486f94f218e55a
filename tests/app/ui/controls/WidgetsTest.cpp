/*
 * Tests the star rating, switch and extended-icon widgets, each built from layout text inside a
 * recording host. The Widgets fixture first registers generated PNG images under the IMG resource
 * type, then builds a 400x300 host whose layout holds skins that reference those images, followed
 * by the given root. Each test finds its widget by name and drives it with injected mouse moves,
 * clicks and timer advances. The Switch fixture records the state carried by each select-change
 * event, in order, so tests can check how many toggles were reported.
 */
#include <gtest/gtest.h>

#include "app/ui/controls/widgets/SCtrlIConEx.h"
#include "app/ui/controls/widgets/SStarsRating.h"
#include "app/ui/controls/widgets/SWitchControl.h"
#include "tests/app/ui/controls/ControlsTestSupport.h"

using namespace tw::ui;

namespace tw::ui {
namespace {

// The imglist skins name IMG resources that HostWithSkins registers before it parses the layout,
// while the roundrect skins are drawn shapes that have no image size of their own.
const char* kSkins =
    "<skin><imglist name=\"star\" src=\"IMG:t_star\"/><imglist name=\"star_on\" src=\"IMG:t_star_on\"/>"
    "<imglist name=\"track\" src=\"IMG:t_track\"/><imglist name=\"track_on\" src=\"IMG:t_track_on\"/>"
    "<imglist name=\"thumb\" src=\"IMG:t_thumb\"/>"
    "<roundrect name=\"shape_track\" normal=\"#D9D9D9\" radius=\"9\"/>"
    "<roundrect name=\"shape_thumb\" normal=\"#FFFFFF\" radius=\"7\"/></skin>";

class Widgets : public test::ControlsFixture {
 protected:
  // The images must be in the resources before CreateFromLayoutText runs, so the skins can
  // resolve. Any load error fails the test, and the message shows the first error's text.
  ui::test::RecordingHost& HostWithSkins(const std::string& root) {
    auto& res = app_->Resources();
    res.AddMemory(L"IMG", L"t_star", test::PngBytes(20, 20, 0.8, 0.8, 0.8));
    res.AddMemory(L"IMG", L"t_star_on", test::PngBytes(20, 20, 1, 0.6, 0));
    res.AddMemory(L"IMG", L"t_track", test::PngBytes(50, 20, 0.9, 0.9, 0.9));
    res.AddMemory(L"IMG", L"t_track_on", test::PngBytes(50, 20, 0.2, 0.5, 1));
    res.AddMemory(L"IMG", L"t_thumb", test::PngBytes(16, 16, 1, 1, 1));
    host_ = std::make_unique<ui::test::RecordingHost>(L"test");
    std::string xml = std::string("<SOUI size=\"400px,300px\">") + kSkins + "<root>" + root + "</root></SOUI>";
    EXPECT_TRUE(host_->CreateFromLayoutText(xml));
    EXPECT_NE(host_->Create(), nullptr);
    host_->ShowWindow(SW_SHOWNORMAL);
    EXPECT_TRUE(app_->Errors().empty()) << (app_->Errors().empty() ? "" : ui::Narrow(app_->Errors()[0].Text()));
    return *host_;
  }
};

TEST_F(Widgets, StarsFollowTheMouse) {
  HostWithSkins("<starsrating name=\"r\" pos=\"10,10\" starfore=\"star\" starchoose=\"star_on\" stargap=\"4\" "
                "starnums=\"5\" starchoosenums=\"0\"/>");
  auto* r = host_->FindChildByName2<SStarsRating>(L"r");
  // Five 20-px star images plus four 4-px gaps give 100 + 16 = 116 px.
  EXPECT_EQ(r->GetWindowRect().Width(), 5 * 20 + 4 * 4);
  auto at = [&](int x) { return ui::Point{r->GetWindowRect().left + x, r->GetWindowRect().top + 10}; };
  // Each slot is 24 px wide, one star plus one gap. So x = 53 falls in the slot with index 2, the
  // third star, and hovering alone moves the chosen count to 3.
  host_->InjectMouse(ui::WM_MOUSEMOVE, at(2 * 24 + 5));  // over the third star
  EXPECT_EQ(r->GetChosen(), 3);
  // A click at x = 5 lands in the first slot, so the chosen count drops to 1.
  Click(at(5));
  EXPECT_EQ(r->GetChosen(), 1);
  // x = 106 lies in the slot with index 4, the fifth star.
  host_->InjectMouse(ui::WM_MOUSEMOVE, at(4 * 24 + 10));
  EXPECT_EQ(r->GetChosen(), 5);
  // x = 130 lies past the 116-px width of the control.
  host_->InjectMouse(ui::WM_MOUSEMOVE, at(5 * 24 + 10));  // beyond the last slot: kept
  EXPECT_EQ(r->GetChosen(), 5);
}

class Switch : public Widgets {
 protected:
  // Makes a 50x20 switch with image skins. attrs is appended for animation time, range or initial
  // state.
  SWitchControl& Make(const std::string& attrs) {
    HostWithSkins("<switchcontrol name=\"s\" pos=\"10,10\" size=\"50px,20px\" bkgndSkin=\"track\" "
                  "bkgndSkinSelect=\"track_on\" thumbSkin=\"thumb\" " + attrs + "/>");
    auto* s = host_->FindChildByName2<SWitchControl>(L"s");
    s->SubscribeEvent(ui::kEvtSwitchSelectChange, [this](ui::EventArgs& e) {
      // The switch's event arguments are read as EventWBSelChanging to get the new state.
      events_.push_back(static_cast<EventWBSelChanging&>(e).state);
      return true;
    });
    return *s;
  }
  std::vector<bool> events_;
};

TEST_F(Switch, ImmediateToggle) {
  auto& s = Make("");
  Click(ui::test::CentreOf(*host_, L"s"));
  EXPECT_TRUE(s.GetState());
  EXPECT_EQ(s.GetValue(), s.GetMax());
  // With no changeTime the thumb jumps straight to the on end, with its right edge flush with the
  // control's right edge.
  EXPECT_EQ(s.GetThumbRect().right, s.GetWindowRect().right);
  Click(ui::test::CentreOf(*host_, L"s"));
  EXPECT_FALSE(s.GetState());
  EXPECT_EQ(events_, (std::vector<bool>{true, false}));
}

TEST_F(Switch, AnimatedToggleIgnoresASecondClick) {
  auto& s = Make("changeTime=\"200\"");
  EXPECT_EQ(s.AnimationInterval(), 5u);  // 100 * 10 / 200
  Click(ui::test::CentreOf(*host_, L"s"));
  EXPECT_TRUE(s.IsAnimating());
  // 12 ms is mid-slide, so the second click arrives while IsAnimating still holds. The event list
  // stays empty because the change is only reported once the slide ends.
  Advance(12);
  Click(ui::test::CentreOf(*host_, L"s"));  // during the slide: ignored
  EXPECT_TRUE(events_.empty());
  Advance(100);
  EXPECT_FALSE(s.IsAnimating());
  EXPECT_EQ(s.GetValue(), 100);
  EXPECT_EQ(events_, (std::vector<bool>{true}));
}

TEST_F(Switch, ZeroIntervalAndZeroRangeNeitherDivideNorSpin) {
  auto& s = Make("changeTime=\"5000\" min=\"0\" max=\"0\"");
  // A long changeTime over an empty range would give a zero tick, so the interval is held at
  // kMinTickMs. With min equal to max, the thumb sits at the left edge.
  EXPECT_EQ(s.AnimationInterval(), SWitchControl::kMinTickMs);
  EXPECT_EQ(s.GetThumbRect().left, s.GetWindowRect().left);
  Click(ui::test::CentreOf(*host_, L"s"));
  // A single minimum tick is enough to finish the toggle, and it is reported exactly once.
  Advance(SWitchControl::kMinTickMs);
  EXPECT_FALSE(s.IsAnimating());
  EXPECT_EQ(events_, (std::vector<bool>{true}));
}

// Skins drawn as shapes have no size of their own: the knob is then a
// square as high as the track less its inset, inside the track at both ends.
TEST_F(Switch, AShapeKnobIsVisibleAtBothEnds) {
  // For a 36x18 track, the knob is 14x14 with its top at +2. It sits 2 px in from the left when
  // off and 2 px in from the right when on.
  HostWithSkins("<switchcontrol name=\"s\" pos=\"10,10\" size=\"36px,18px\" bkgndSkin=\"shape_track\" "
                "bkgndSkinSelect=\"shape_track\" thumbSkin=\"shape_thumb\"/>");
  auto* s = host_->FindChildByName2<SWitchControl>(L"s");
  const ui::Rect track = s->GetWindowRect();
  for (bool on : {false, true}) {
    // The first pass checks the off state. Only the second pass clicks, so it checks the on state.
    if (on) Click(ui::test::CentreOf(*host_, L"s"));
    ASSERT_EQ(s->GetState(), on);
    const ui::Rect knob = s->GetThumbRect();
    EXPECT_EQ(knob.Height(), track.Height() - 4) << on;
    EXPECT_EQ(knob.Width(), knob.Height()) << on;
    EXPECT_EQ(knob.top, track.top + 2) << on;
    if (on) EXPECT_EQ(knob.right, track.right - 2);
    else EXPECT_EQ(knob.left, track.left + 2);
  }
}

TEST_F(Switch, CurrentStateTogglesOnlyOnChange) {
  auto& s = Make("currentState=\"1\"");
  EXPECT_TRUE(s.GetState());
  events_.clear();
  // "true" and "1" both mean on. The state does not change, so no event is raised.
  s.SetAttribute(L"currentState", L"true");
  EXPECT_TRUE(events_.empty());
  s.SetAttribute(L"currentState", L"0");
  EXPECT_EQ(events_, (std::vector<bool>{false}));
}

using IconEx = test::ControlsFixture;

TEST_F(IconEx, LoadsAtTheScaledSizeAndReloadsOnScale) {
  // src2 names an icon and its size at 100% scale.
  Host("<iconex name=\"i\" pos=\"0,0\" src2=\"ICON_LOGO:24\"/>");
  auto* icon = host_->FindChildByName2<SCtrlIConEx>(L"i");
  ASSERT_TRUE(icon->GetIconEx());
  EXPECT_EQ(icon->GetIconEx()->GetSize(), (ui::Size{24, 24}));
  host_->SetScale(150);
  // Rescaling the host reloads the icon at the new scale: 24 × 1.5 = 36.
  EXPECT_EQ(icon->GetIconEx()->GetSize(), (ui::Size{36, 36}));
  // An unknown icon still sets the attribute successfully, but it leaves the control with no icon.
  EXPECT_EQ(icon->SetAttribute(L"src2", L"NO_SUCH_ICON:16"), ui::AttrResult::Ok);
  EXPECT_FALSE(icon->GetIconEx());
}

}  // namespace
}  // namespace tw::ui
