// Every layout and table the program ships loads without a single unknown
// element, attribute, class or value.
#include <gtest/gtest.h>

#include "platform/ui/host/SHostWnd.h"
#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

// The program registers classes of its own (GIF skins and players, part
// windows, the tray icon, its controls); the toolkit alone does not know them,
// and the program's tests load the same layouts with them registered.
bool NamesAProgramClass(const LayoutError& e) {
  for (const wchar_t* tag : {L"gif", L"gifplayer", L"part", L"captionex", L"shellnotifyicon", L"mclistviewex", L"header2",
                             L"comboboxEx", L"edit2", L"switchcontrol", L"chatedit"}) {
    std::wstring quoted = L"\"" + std::wstring(tag) + L"\"";
    if (e.Text().find(L"unknown element " + quoted) != std::wstring::npos ||
        e.Text().find(L"unknown skin class " + quoted) != std::wstring::npos) {
      return true;
    }
  }
  return false;
}

std::wstring ErrorList(const UiApp& app) {
  std::wstring out;
  for (const auto& e : app.Errors()) {
    if (!NamesAProgramClass(e)) out += e.Text() + L"\n";
  }
  return out;
}

TEST(ShippedResources, GlobalTablesAndPacksLoadCleanly) {
  auto app = test::MakeApp();
  EXPECT_TRUE(app->Errors().empty()) << Narrow(ErrorList(*app));
  EXPECT_TRUE(app->Colors().Find(L"main_blue"));
  EXPECT_TRUE(app->Skins().Has(L"skin_shadow_frame"));
  EXPECT_TRUE(app->GlobalStyles().Find(L"cls_btn_blue"));
}

TEST(ShippedResources, EveryLayoutLoadsCleanly) {
  auto app = test::MakeApp();
  int count = 0;
  for (const wchar_t* type : {L"LAYOUT", L"LAYOUTGLOBAL"}) {
    for (const auto& name : app->Resources().Names(type)) {
      std::wstring typed = std::wstring(type) + L":" + name;
      auto node = app->LoadLayout(typed);
      ASSERT_TRUE(node) << Narrow(typed);
      if (IEquals(node->tag, L"include")) {
        SWindow holder;
        holder.CreateChildrenFromNodes(node->children);
      } else {
        SHostWnd host(typed);
        EXPECT_TRUE(host.CreateFromLayout()) << Narrow(typed);
      }
      ++count;
    }
  }
  EXPECT_GE(count, 3);
  EXPECT_TRUE(ErrorList(*app).empty()) << Narrow(ErrorList(*app));
}

}  // namespace
}  // namespace tw::ui
