// Every layout the program ships loads without an unknown element,
// attribute, class, skin or value once the program's own classes are
// registered.
#include <gtest/gtest.h>

#include "app/shell/classes/ShellClasses.h"
#include "platform/ui/host/SHostWnd.h"
#include "tests/platform/ui/UiTestApp.h"

namespace {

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
