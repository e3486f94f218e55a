// Every layout the program ships loads without an unknown element,
// attribute, class, skin or value once the program's own classes are
// registered, and its texts fit: each dialog's, and each module page's in
// the main window at its own size.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/shell/classes/ShellClasses.h"
#include "app/ui/lists/RowButtons.h"
#include "app/ui/parts/SCtrlPart.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/controls/STabCtrl.h"
#include "platform/ui/host/SHostWnd.h"
#include "tests/platform/ui/TextFitCheck.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::shell;
using namespace tw::ui;

namespace {

using tw::ui::SWindow;
using tw::ui::test::ClippedUnder;

// The elements under `top` that start hidden and that code shows later,
// each checked once `showIn` has shown it in a fresh tree.
std::string ClippedOnceShown(SWindow& top, const std::wstring& layout,
                             const std::function<SWindow*(const std::wstring&)>& showIn) {
  std::string out;
  std::vector<std::wstring> hidden;
  std::function<void(SWindow&)> collect = [&](SWindow& w) {
    if (!w.IsVisible() && !w.GetName().empty()) hidden.push_back(w.GetName());
    for (const auto& c : w.Children()) collect(*c);
  };
  collect(top);
  for (const auto& part : hidden) {
    if (SWindow* w = showIn(part)) out += ClippedUnder(*w, layout);
  }
  return out;
}

// The same for every layout as it opens, and for each part it opens hidden
// (shown by the code later) once that part is shown.
std::string ClippedTexts(tw::ui::UiApp& app, int scale) {
  std::string out;
  for (const wchar_t* type : {L"LAYOUT", L"LAYOUTGLOBAL"}) {
    for (const auto& name : app.Resources().Names(type)) {
      const std::wstring typed = std::wstring(type) + L":" + name;
      auto node = app.LoadLayout(typed);
      if (!node || tw::ui::IEquals(node->tag, L"include")) continue;
      tw::ui::SHostWnd host(typed);
      if (!host.CreateFromLayout(scale) || !host.GetRoot()) continue;
      out += ClippedUnder(*host.GetRoot(), typed);
      std::unique_ptr<tw::ui::SHostWnd> shown;
      out += ClippedOnceShown(*host.GetRoot(), typed, [&](const std::wstring& part) -> SWindow* {
        shown = std::make_unique<tw::ui::SHostWnd>(typed);
        if (!shown->CreateFromLayout(scale)) return nullptr;
        SWindow* w = shown->GetRoot()->FindChildByName(part);
        if (!w || !w->GetParent() || !w->GetParent()->IsVisible(true)) return nullptr;
        w->SetVisible(true);
        shown->UpdateLayout();
        return w;
      });
    }
  }
  return out;
}

// The main window at its own size with one module page in view, made the
// way the program makes it: the page's layout loaded into its part.
struct PageInMainWindow {
  std::unique_ptr<tw::ui::SHostWnd> host;
  SWindow* part = nullptr;
};

PageInMainWindow OpenPage(const std::wstring& partName, const std::wstring& layout, int scale) {
  PageInMainWindow page;
  page.host = std::make_unique<tw::ui::SHostWnd>(L"LAYOUT:XML_MAINWND");
  if (!page.host->CreateFromLayout(scale)) return {};
  SWindow* root = page.host->GetRoot();
  auto* home = root->FindChildByName2<tw::ui::STabCtrl>(L"tab_home");
  auto* modules = root->FindChildByName2<tw::ui::STabCtrl>(L"tab_moudle");
  auto* part = root->FindChildByName2<SCtrlPart>(partName);
  if (!home || !modules || !part || !part->LoadSrc(layout)) return {};
  home->SetCurSel(1);
  for (int i = 0; i < modules->GetPageCount(); ++i) {
    if (modules->GetPage(i)->FindChildByName(partName) == part) modules->SetCurSel(i);
  }
  // The list's first column says what the page's code puts there.
  std::function<void(SWindow&)> nameColumn = [&](SWindow& w) {
    if (auto* header = dynamic_cast<tw::ui::SHeaderCtrl*>(&w); header && header->GetItemCount() > 0)
      header->SetItemText(0, tw::ui::ListHeaderText(0));
    for (const auto& c : w.Children()) nameColumn(*c);
  };
  nameColumn(*part);
  page.host->UpdateLayout();
  page.part = part;
  return page;
}

// Every module page in the main window: what it shows at once, and each
// part of it that starts hidden once shown.
std::string ClippedInPages(int scale) {
  std::string out;
  const std::pair<const wchar_t*, const wchar_t*> pages[] = {
      {L"part_image", L"LAYOUT:PART_IMAGE_COMPRESS"}, {L"part_video", L"LAYOUT:PART_VIDEO_COMPRESS"},
      {L"part_audio", L"LAYOUT:PART_AUDIO_COMPRESS"}, {L"part_pdf", L"LAYOUT:PART_PDF_COMPRESS"},
      {L"part_gif", L"LAYOUT:PART_GIF_COMPRESS"},     {L"part_word", L"LAYOUT:PART_OFFICE_COMPRESS"}};
  for (const auto& [partName, layout] : pages) {
    PageInMainWindow page = OpenPage(partName, layout, scale);
    if (!page.part) {
      out += tw::ui::Narrow(std::wstring(layout)) + ": cannot be opened in the main window\n";
      continue;
    }
    out += ClippedUnder(*page.part, layout);
    PageInMainWindow shown;
    out += ClippedOnceShown(*page.part, layout, [&](const std::wstring& name) -> SWindow* {
      shown = OpenPage(partName, layout, scale);
      SWindow* w = shown.part ? shown.part->FindChildByName(name) : nullptr;
      if (!w || !w->GetParent() || !w->GetParent()->IsVisible(true)) return nullptr;
      w->SetVisible(true);
      shown.host->UpdateLayout();
      return w;
    });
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
      const char* language = english ? "English" : "source language";
      EXPECT_EQ(ClippedTexts(*app, scale), "") << language << " at " << scale << " %";
      EXPECT_EQ(ClippedInPages(scale), "") << "pages in " << language << " at " << scale << " %";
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

// Skins are one table for the whole program: a layout's skin replaces one of
// the same name from any other layout, so a name means one skin everywhere.
TEST(ShippedLayouts, ASkinNameMeansOneSkinEverywhere) {
  auto app = tw::ui::test::MakeApp();
  std::map<std::wstring, std::pair<std::wstring, std::wstring>> seen;  // name: definition, where
  std::string clashes;
  for (const wchar_t* type : {L"LAYOUT", L"LAYOUTGLOBAL", L"UIDEFGLOBAL"}) {
    for (const auto& name : app->Resources().Names(type)) {
      auto node = app->LoadLayout(std::wstring(type) + L":" + name);
      const tw::ui::LayoutNode* skins = node ? node->Child(L"skin") : nullptr;
      if (!skins) continue;
      for (const auto& skin : skins->children) {
        const std::wstring* skinName = skin.Attr(L"name");
        if (!skinName) continue;
        std::map<std::wstring, std::wstring> attrs;
        for (const auto& a : skin.attrs) attrs[tw::ui::ToLowerAscii(a.name)] = a.value;
        attrs.erase(L"name");
        std::wstring definition = skin.tag;
        for (const auto& [k, v] : attrs) definition += L" " + k + L"=" + v;
        auto [it, added] = seen.try_emplace(*skinName, definition, skin.Where());
        if (!added && it->second.first != definition) {
          clashes += tw::ui::Narrow(*skinName + L": " + it->second.second + L" " + it->second.first + L" / " +
                                    skin.Where() + L" " + definition) + "\n";
        }
      }
    }
  }
  EXPECT_GT(seen.size(), 10u);
  EXPECT_EQ(clashes, "");
}

}  // namespace
