// The program's layouts load without a single unknown element, attribute or
// class once the program's own classes are registered.
#include <gtest/gtest.h>

#include "platform/ui/SHostWnd.h"
#include "tests/app/shell/mainwnd/ProgramTestApp.h"

namespace {

TEST(ShippedLayouts, LoadCleanlyWithProgramClasses) {
  auto app = shelltest::MakeProgramApp(true);
  for (const wchar_t* type : {L"LAYOUT", L"LAYOUTGLOBAL"}) {
    for (const auto& name : app->Resources().Names(type)) {
      const std::wstring typed = std::wstring(type) + L":" + name;
      auto node = app->LoadLayout(typed);
      ASSERT_TRUE(node) << tw::ui::Narrow(typed);
      if (tw::ui::IEquals(node->tag, L"include")) {
        tw::ui::SWindow holder;
        holder.CreateChildrenFromNodes(node->children);
      } else {
        tw::ui::SHostWnd host(typed);
        EXPECT_TRUE(host.CreateFromLayout()) << tw::ui::Narrow(typed);
      }
    }
  }
  std::wstring errors;
  for (const auto& e : app->Errors()) errors += e.Text() + L"\n";
  EXPECT_TRUE(errors.empty()) << tw::ui::Narrow(errors);
}

}  // namespace
