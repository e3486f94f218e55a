/*
 * Checks that registering the program's controls makes each listed tag creatable, of its own
 * class, of the given base and of "window". It also checks that a tag registered beforehand keeps
 * its first registration while the other tags are still added.
 */
#include <gtest/gtest.h>

#include "app/ui/controls/RegisterProgramControls.h"
#include "platform/ui/SWindow.h"
#include "platform/ui/host/UiApp.h"

using namespace tw::ui;

namespace tw::ui {
namespace {

TEST(RegisterProgramControls, EveryTagWithItsBase) {
  ui::UiApp app;
  RegisterProgramControls(app.Factory());
  // Each pair is a tag and the base class its control is expected to derive from.
  const std::pair<const wchar_t*, const wchar_t*> tags[] = {
      {L"mclistviewex", L"div"},     {L"header2", L"header"},     {L"ctrlheader", L"header"},
      {L"iconex", L"icon"},          {L"wkeWebkit", L"window"},   {L"imgex", L"img"},
      {L"comboboxEx", L"combobase"}, {L"listboxEx", L"listbox"},  {L"switchcontrol", L"sliderbar"},
      {L"chatedit", L"richedit"},    {L"edit2", L"edit"},         {L"starsrating", L"window"},
  };
  for (const auto& [tag, base] : tags) {
    auto made = app.Factory().CreateWindow(tag);
    ASSERT_NE(made, nullptr) << ui::Narrow(tag);
    EXPECT_TRUE(made->IsClass(tag));
    EXPECT_TRUE(made->IsClass(base)) << ui::Narrow(tag);
    EXPECT_TRUE(made->IsClass(L"window"));
  }
  // IsClassOf follows the chain past the direct base: edit2's base is edit, yet it also counts as
  // richedit.
  EXPECT_TRUE(app.Factory().IsClassOf(L"edit2", L"richedit"));
}

TEST(RegisterProgramControls, ATakenTagStays) {
  ui::UiApp app;
  // imgex is taken first with base window. Registration leaves it so, and edit2 is still
  // registered with its own base.
  ASSERT_TRUE(app.Factory().RegisterWindow<ui::SWindow>(L"imgex", L"window"));
  RegisterProgramControls(app.Factory());
  EXPECT_EQ(app.Factory().Find(L"imgex")->baseTag, L"window");
  EXPECT_EQ(app.Factory().Find(L"edit2")->baseTag, L"edit");
}

}  // namespace
}  // namespace tw::ui
