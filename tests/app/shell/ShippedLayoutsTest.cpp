// Every layout the program ships loads without an unknown element,
// attribute, class, skin or value once the program's own classes are
// registered.
#include <gtest/gtest.h>

#include <functional>

#include "app/shell/classes/ShellClasses.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/paint/Canvas.h"
#include "tests/platform/ui/UiTestApp.h"

namespace {

using tw::ui::SWindow;

// Every element under `w` that is shown.
void ForEachShown(SWindow& w, const std::function<void(SWindow&)>& visit) {
  if (!w.IsVisible()) return;
  visit(w);
  for (const auto& c : w.Children()) ForEachShown(*c, visit);
}

// "layout element: text (needs N px, has M px)" for every single-line text
// that the layout gives less room than the text needs at the scale.
std::string ClippedTexts(tw::ui::UiApp& app, int scale) {
  std::string out;
  for (const wchar_t* type : {L"LAYOUT", L"LAYOUTGLOBAL"}) {
    for (const auto& name : app.Resources().Names(type)) {
      const std::wstring typed = std::wstring(type) + L":" + name;
      auto node = app.LoadLayout(typed);
      if (!node || tw::ui::IEquals(node->tag, L"include")) continue;
      tw::ui::SHostWnd host(typed);
      if (!host.CreateFromLayout(scale) || !host.GetRoot()) continue;
      ForEachShown(*host.GetRoot(), [&](SWindow& w) {
        const auto& text = w.GetWindowText();
        const auto format = w.GetTextFormat();
        if (text.empty() || format.multiLine || format.ellipsis) return;
        const int needs = tw::ui::Canvas::MeasureText(text, w.GetFont(), w.GetScale(), false).cx;
        const int has = w.GetContentRect().Width();
        if (needs > has) {
          out += tw::ui::Narrow(typed + L" " + w.GetName() + L": " + text) + " (needs " + std::to_string(needs) +
                 " px, has " + std::to_string(has) + " px)\n";
        }
      });
    }
  }
  return out;
}

// At 100 % and 150 %, in the source language and in English, every text
// that a layout shows fits its element.
TEST(ShippedLayouts, TextsFitTheirElements) {
  for (const bool english : {false, true}) {
    auto app = tw::ui::test::MakeApp(english);
    RegisterShellClasses(app->Factory());
    for (const int scale : {100, 150}) {
      EXPECT_EQ(ClippedTexts(*app, scale), "") << (english ? "English" : "source language") << " at " << scale << " %";
    }
  }
}

TEST(ShippedLayouts, LoadCleanlyWithTheProgramsClasses) {
  auto app = tw::ui::test::MakeApp();
  RegisterShellClasses(app->Factory());
  int count = 0;
  for (const wchar_t* type : {L"LAYOUT", L"LAYOUTGLOBAL"}) {
    for (const auto& name : app->Resources().Names(type)) {
      std::wstring typed = std::wstring(type) + L":" + name;
      auto node = app->LoadLayout(typed);
      ASSERT_TRUE(node) << tw::ui::Narrow(typed);
      if (tw::ui::IEquals(node->tag, L"include")) {
        tw::ui::SWindow holder;
        holder.CreateChildrenFromNodes(node->children);
      } else {
        tw::ui::SHostWnd host(typed);
        EXPECT_TRUE(host.CreateFromLayout()) << tw::ui::Narrow(typed);
      }
      ++count;
    }
  }
  EXPECT_GE(count, 8);
  std::wstring errors;
  for (const auto& e : app->Errors()) errors += e.Text() + L"\n";
  EXPECT_TRUE(errors.empty()) << tw::ui::Narrow(errors);
}

}  // namespace
