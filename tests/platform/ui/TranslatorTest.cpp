/*
 * Checks the Translator that MakeApp fills with two English packs. Tr looks up a source text
 * within a context, and returns the text unchanged when no pack translates it. TrFormat translates
 * the format string first and only then fills in the arguments. LoadLanguagePacks reports false
 * when a pack is missing but keeps the packs it could load. A pack is used only when its language
 * is the current one.
 */
#include "platform/ui/text/Translator.h"

#include <gtest/gtest.h>

#include "platform/ui/host/SHostWnd.h"
#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

TEST(Translator, EnglishPacksAnswerTheProgramsTexts) {
  auto app = test::MakeApp();
  EXPECT_EQ(app->GetTranslator().CurrentLanguage(), L"en");
  // MakeApp's call to LoadLanguagePacks installs both packs.
  EXPECT_EQ(app->GetTranslator().PackCount(), 2u);
  EXPECT_EQ(app->Tr(L"确定"), L"OK");                        // first pack
  EXPECT_EQ(app->Tr(L"是否关闭客户端?"), L"Close the program?");  // second pack
  EXPECT_EQ(app->Tr(L"没有这个"), L"没有这个");                // no translation: as given
  // The same source text has no translation under another context.
  EXPECT_EQ(app->Tr(L"确定", L"othercontext"), L"确定");       // contexts are apart
  EXPECT_EQ(app->Tr(L""), L"");
}

TEST(Translator, FormatsAreTranslatedBeforeTheyAreFilled) {
  auto app = test::MakeApp();
  // The translated English format receives the arguments 3 and 2 in order.
  EXPECT_EQ(app->GetTranslator().TrFormat(L"成功%d个文件，失败%d个文件", L"text", 3, 2),
            L"3 files succeeded, 2 files failed");
  EXPECT_EQ(app->GetTranslator().TrFormat(L"正在压缩文件：\"%s\"", L"text", L"a.zip"), L"Compressing: \"a.zip\"");
}

TEST(Translator, MissingPackLeavesTextsAndReportsFalse) {
  // Only the fourth argument differs from MakeApp's call. The first pack still loads and keeps
  // answering, while the second pack cannot be found, so the call returns false and texts from
  // that pack come back as given.
  auto app = test::MakeApp(false);
  EXPECT_FALSE(LoadLanguagePacks(*app, L"en", L"lang", L"fr", L"LANGGLOBAL"));
  EXPECT_EQ(app->Tr(L"确定"), L"OK");
  EXPECT_EQ(app->Tr(L"是否关闭客户端?"), L"是否关闭客户端?");
}

TEST(Translator, PackOfAnotherLanguageIsNotUsed) {
  LayoutNode lang;
  lang.tag = L"language";
  lang.attrs = {{L"name", L"de"}};
  // The pack is built in memory, with language "de", context "text", and one message whose source
  // and translation are text nodes.
  LayoutNode ctx{L"context", {{L"name", L"text"}}, L"", {}, L"", 0};
  LayoutNode msg{L"message", {}, L"", {}, L"", 0};
  msg.children.push_back({L"source", {}, L"确定", {}, L"", 0});
  msg.children.push_back({L"translation", {}, L"Ja", {}, L"", 0});
  ctx.children.push_back(msg);
  lang.children.push_back(ctx);
  auto pack = std::make_shared<LanguagePack>();
  ASSERT_TRUE(pack->Load(lang));
  Translator t;
  t.Install(pack);
  // Installing a pack does not switch the language, so the German pack stays unused while the
  // current language is "en".
  EXPECT_EQ(t.Tr(L"确定", L"text"), L"确定");  // current language stays "en"
  t.SetCurrentLanguage(L"de");
  EXPECT_EQ(t.Tr(L"确定", L"text"), L"Ja");
}

TEST(Translator, LayoutTextsAndFontsFollowThePacks) {
  auto app = test::MakeApp();
  SHostWnd host(L"LAYOUT:dlg_sample");
  ASSERT_TRUE(host.CreateFromLayout());
  EXPECT_EQ(host.GetTitle(), L"Tip");
  EXPECT_EQ(host.FindChildByName(L"btn_ok")->GetWindowText(), L"OK");
  EXPECT_EQ(host.FindChildByName(L"btn_close")->GetToolTipText(), L"Close");
  // The default font face is expected to be the one the packs set.
  EXPECT_EQ(app->DefaultFont().face, L"WenQuanYi Micro Hei");
}

}  // namespace
}  // namespace tw::ui
