// Every layout the program ships loads without an unknown element,
// attribute, class, skin or value once the program's own classes are
// registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "app/shell/classes/ShellClasses.h"
#include "platform/ui/controls/SEdit.h"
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
// under `w` that its element gives less room than the text needs.
std::string ClippedUnder(SWindow& top, const std::wstring& layout) {
  std::string out;
  ForEachShown(top, [&](SWindow& w) {
    std::wstring text = w.GetWindowText();
    // An empty edit box shows its cue text in the same room.
    if (auto* edit = dynamic_cast<tw::ui::SEdit*>(&w); edit && text.empty()) text = edit->GetCueText();
    const auto format = w.GetTextFormat();
    if (text.empty() || format.multiLine || format.ellipsis) return;
    const int needs = tw::ui::Canvas::MeasureText(text, w.GetFont(), w.GetScale(), false).cx;
    // A layout that runs out of room places elements beyond their
    // parent's content, where they are cut.
    tw::ui::Rect room = w.GetTextRect();
    for (SWindow* p = w.GetParent(); p; p = p->GetParent()) room.right = std::min(room.right, p->GetContentRect().right);
    const int has = std::max(0, room.Width());
    if (needs > has) {
      out += tw::ui::Narrow(layout + L" " + w.GetName() + L": " + text) + " (needs " + std::to_string(needs) +
             " px, has " + std::to_string(has) + " px)\n";
    }
  });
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
      std::vector<std::wstring> hidden;
      std::function<void(SWindow&)> collect = [&](SWindow& w) {
        if (!w.IsVisible() && !w.GetName().empty()) hidden.push_back(w.GetName());
        for (const auto& c : w.Children()) collect(*c);
      };
      collect(*host.GetRoot());
      for (const auto& part : hidden) {
        tw::ui::SHostWnd shown(typed);
        if (!shown.CreateFromLayout(scale)) continue;
        SWindow* w = shown.GetRoot()->FindChildByName(part);
        if (!w || !w->GetParent() || !w->GetParent()->IsVisible(true)) continue;
        w->SetVisible(true);
        shown.UpdateLayout();
        out += ClippedUnder(*w, typed);
      }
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
