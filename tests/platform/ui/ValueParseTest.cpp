/*
 * Checks the parsers that turn attribute text into values: booleans, integers with hex forms, RGBA
 * colours, lengths with units and their conversion to pixels, scale steps, position lists and size
 * specs. The last test runs these parsers through SWindow::SetAttribute. That test shows that a
 * refused value keeps the old one, that attribute names match without case, and that unknown names
 * get a result of their own.
 */
#include "platform/ui/layout/ValueParse.h"

#include <gtest/gtest.h>

#include "platform/ui/layout/LayoutParams.h"
#include "platform/ui/SWindow.h"
#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

TEST(ValueParse, Booleans) {
  struct Case {
    const wchar_t* text;
    bool value;
  } cases[] = {{L"0", false}, {L"false", false}, {L"FALSE", false}, {L" 0 ", false},
               {L"1", true},  {L"true", true},   {L"yes", true},    {L"2", true}};
  for (const auto& c : cases) EXPECT_EQ(ParseBool(c.text), c.value) << c.text;
}

TEST(ValueParse, Integers) {
  EXPECT_EQ(ParseInt(L"42"), 42);
  EXPECT_EQ(ParseInt(L"-7"), -7);
  EXPECT_EQ(ParseInt(L"001"), 1);
  EXPECT_EQ(ParseInt(L"0x1F"), 31);
  EXPECT_EQ(ParseInt(L"0XfF"), 255);
  // A hex value up to 32 bits is taken as signed, so all ones gives -1, whereas 0x123456789 needs
  // more than 32 bits and is refused.
  EXPECT_EQ(ParseInt(L"0xFFFFFFFF"), -1);
  // Trailing units make the whole text invalid rather than being ignored.
  EXPECT_EQ(ParseInt(L"12px"), std::nullopt);
  EXPECT_EQ(ParseInt(L""), std::nullopt);
  EXPECT_EQ(ParseInt(L"0x"), std::nullopt);
  EXPECT_EQ(ParseInt(L"0x123456789"), std::nullopt);
}

TEST(ValueParse, ColoursAreRgba) {
  EXPECT_EQ(ParseColorLiteral(L"#017FFF"), (Color{0x01, 0x7F, 0xFF, 0xFF}));
  // In the eight-digit form the alpha comes last: 55 is the alpha and the colour is black.
  EXPECT_EQ(ParseColorLiteral(L"#00000055"), (Color{0, 0, 0, 0x55}));
  // In the short form each digit is doubled, so "f" becomes ff.
  EXPECT_EQ(ParseColorLiteral(L"#fff"), (Color{255, 255, 255, 255}));
  EXPECT_EQ(ParseColorLiteral(L"rgba(1,2,3,4)"), (Color{1, 2, 3, 4}));
  EXPECT_EQ(ParseColorLiteral(L"RGB(10, 20, 30)"), (Color{10, 20, 30, 255}));
  // Five digits, non-hex digits, components above 255 and colour names are all refused.
  EXPECT_EQ(ParseColorLiteral(L"#12345"), std::nullopt);
  EXPECT_EQ(ParseColorLiteral(L"#GG0000"), std::nullopt);
  EXPECT_EQ(ParseColorLiteral(L"rgb(256,0,0)"), std::nullopt);
  EXPECT_EQ(ParseColorLiteral(L"red"), std::nullopt);
}

TEST(ValueParse, LengthsWithUnits) {
  // A number without a unit is taken as Dp.
  EXPECT_EQ(ParseDim(L"10"), (Dim{10, Unit::Dp}));  // default unit
  EXPECT_EQ(ParseDim(L"10px"), (Dim{10, Unit::Px}));
  EXPECT_EQ(ParseDim(L"10DIP"), (Dim{10, Unit::Dip}));
  EXPECT_EQ(ParseDim(L"1.5sp"), (Dim{1.5f, Unit::Sp}));
  EXPECT_EQ(ParseDim(L"dp"), std::nullopt);
  // 11 dp at 150 % is 16.5, which rounds to 17, and 10 sp at 125 % is 12.5, which rounds to 13,
  // while Px ignores the scale.
  EXPECT_EQ((Dim{11, Unit::Dp}.ToPixels(150)), 17);
  EXPECT_EQ((Dim{11, Unit::Px}.ToPixels(150)), 11);
  EXPECT_EQ((Dim{10, Unit::Sp}.ToPixels(125)), 13);
}

TEST(ValueParse, ScaleSteps) {
  struct Case {
    int percent, step;
  } cases[] = {{96, 100}, {114, 100}, {124, 100}, {125, 125}, {149, 125}, {150, 150}, {299, 275}, {300, 300}, {400, 300}};
  for (const auto& c : cases) EXPECT_EQ(ScaleStepOf(c.percent), c.step) << c.percent;
  // 11 × 1.5 = 16.5 rounds to 17, 7 × 1.25 = 8.75 rounds to 9, and 0 stays 0 at any scale.
  EXPECT_EQ(ScaleByDpi(11, 150), 17);
  EXPECT_EQ(ScaleByDpi(7, 125), 9);
  EXPECT_EQ(ScaleByDpi(0, 125), 0);
  EXPECT_EQ(ScaleByDpi(10, 100), 10);
}

TEST(ValueParse, PositionForms) {
  // A "-0" has an offset of 0 but takes its position from the end, so it differs from a plain "0".
  auto p = ParsePos(L"0,0,-0,-0");
  ASSERT_TRUE(p);
  ASSERT_EQ(p->size(), 4u);
  EXPECT_EQ((*p)[0].ref, PosRef::Start);
  EXPECT_EQ((*p)[2].ref, PosRef::End);
  EXPECT_EQ((*p)[2].offset.value, 0);
  // The prefixes give the reference: "|" means centre with an offset of -50, "%" means percent,
  // "@" means size and "[" means the end of the previous element.
  auto q = ParsePos(L"|-50,50%,@100,[4");
  ASSERT_TRUE(q);
  EXPECT_EQ((*q)[0].ref, PosRef::Center);
  EXPECT_EQ((*q)[0].offset.value, -50);
  EXPECT_EQ((*q)[1].ref, PosRef::Percent);
  EXPECT_EQ((*q)[2].ref, PosRef::Size);
  EXPECT_EQ((*q)[3].ref, PosRef::PrevEnd);
  // A list of three values, "@" in a two-value list and text that is not a number are all refused.
  EXPECT_FALSE(ParsePos(L"1,2,3"));
  EXPECT_FALSE(ParsePos(L"@1,2"));
  EXPECT_FALSE(ParsePos(L"a,b"));
  // -1 means wrap the content, -2 means match the parent, a non-negative number means a fixed
  // size, and -3 is refused.
  auto s = ParseSizeSpec(L"-1");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->mode, SizeMode::Wrap);
  EXPECT_EQ(ParseSizeSpec(L"-2")->mode, SizeMode::Match);
  EXPECT_EQ(ParseSizeSpec(L"30")->mode, SizeMode::Fixed);
  EXPECT_FALSE(ParseSizeSpec(L"-3"));
}

// The refusal rules as an element applies them: a refused value changes
// nothing, names are compared without case.
TEST(ValueParse, ElementRefusesBadValuesAndKeepsTheOld) {
  auto app = test::MakeApp(false);
  SWindow w;
  // The attribute name is given in upper case, yet it is accepted.
  EXPECT_EQ(w.SetAttribute(L"LAYOUT", L"hbox"), AttrResult::Ok);
  EXPECT_EQ(w.GetLayoutKind(), LayoutKind::HBox);
  EXPECT_EQ(w.SetAttribute(L"layout", L"diagonal"), AttrResult::Refused);
  EXPECT_EQ(w.GetLayoutKind(), LayoutKind::HBox);
  // After the refusal, GetAttribute still reports the value that was last accepted.
  EXPECT_EQ(w.GetAttribute(L"layout"), L"hbox");

  EXPECT_EQ(w.SetAttribute(L"colorText", L"#FF0000"), AttrResult::Ok);
  EXPECT_EQ(w.SetAttribute(L"colortext", L"#XYZ"), AttrResult::Refused);
  EXPECT_EQ(w.GetTextColor(0), (Color{255, 0, 0, 255}));
  // The reference resolves through the global tables, which MakeApp loads even without packs.
  EXPECT_EQ(w.SetAttribute(L"colorText", L"@color/main_blue"), AttrResult::Ok);
  EXPECT_EQ(w.GetTextColor(0), (Color{0x01, 0x7F, 0xFF, 255}));

  // The id accepts hex, so 0x10 gives 16.
  EXPECT_EQ(w.SetAttribute(L"id", L"0x10"), AttrResult::Ok);
  EXPECT_EQ(w.GetID(), 16);
  EXPECT_EQ(w.SetAttribute(L"id", L"ten"), AttrResult::Refused);
  EXPECT_EQ(w.GetID(), 16);

  EXPECT_EQ(w.SetAttribute(L"show", L"false"), AttrResult::Ok);
  EXPECT_FALSE(w.IsVisible());
  EXPECT_EQ(w.SetAttribute(L"Show", L"1"), AttrResult::Ok);
  EXPECT_TRUE(w.IsVisible());

  // The alpha must stay within 0..255, so 300 is refused and the default of 255 remains.
  EXPECT_EQ(w.SetAttribute(L"alpha", L"300"), AttrResult::Refused);
  EXPECT_EQ(w.GetAlpha(), 255);
  EXPECT_EQ(w.SetAttribute(L"align", L"middle-ish"), AttrResult::Refused);
  EXPECT_EQ(w.SetAttribute(L"size", L"10,-1,5"), AttrResult::Refused);
  // An unknown attribute name gets Unknown, which is kept apart from Refused for bad values.
  EXPECT_EQ(w.SetAttribute(L"noSuchAttribute", L"1"), AttrResult::Unknown);
}

}  // namespace
}  // namespace tw::ui
