/*
 * Tests the element tree of a host window built from the sample layout. They cover lookup by name,
 * type, class and id, the class chains that the factory answers, and children made from XML text
 * or by a src attribute. They also cover destroying children and handle invalidation. Each test
 * gets a fresh app and host from SetUp, and SetUp fails the test if loading the layout reported
 * any error.
 */
#include "platform/ui/SWindow.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/SButton.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/controls/STabCtrl.h"
#include "tests/platform/ui/UiTestApp.h"

namespace tw::ui {
namespace {

class ElementTree : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = test::MakeApp();
    host_ = std::make_unique<SHostWnd>(L"LAYOUT:dlg_sample");
    ASSERT_TRUE(host_->CreateFromLayout());
    // The streamed message is only built when the assertion fails, so Errors()[0] is read only
    // when at least one error exists.
    ASSERT_TRUE(app_->Errors().empty()) << app_->Errors()[0].Text();
  }
  std::unique_ptr<UiApp> app_;
  std::unique_ptr<SHostWnd> host_;
};

TEST_F(ElementTree, FindsByNameDepthFirstIncludingHiddenElements) {
  SWindow* root = host_->GetRoot();
  SWindow* hidden = root->FindChildByName(L"txt_hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->IsVisible());
  // The page that is not selected is hidden but found.
  SWindow* red = root->FindChildByName(L"page_red");
  // Tab pages that are not selected are still in the tree, so lookup must not skip invisible
  // elements.
  ASSERT_NE(red, nullptr);
  EXPECT_FALSE(red->IsVisible());
  // Elements of the sub-layout are part of the tree.
  EXPECT_NE(root->FindChildByName(L"chk_sample"), nullptr);
  // With a second argument of 2, the checkbox inside the sub-layout is not reached, though the
  // plain call finds it.
  EXPECT_EQ(root->FindChildByName(L"chk_sample", 2), nullptr);
  EXPECT_EQ(root->FindChildByName(L"nothing"), nullptr);
}

TEST_F(ElementTree, FindsByTypeAndClass) {
  SWindow* root = host_->GetRoot();
  auto* tab = root->FindChildByType<STabCtrl>();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetName(), L"tab_page");
  // Index 1 is selected, which is why page_red is hidden in the previous test.
  EXPECT_EQ(tab->GetCurSel(), 1);
  auto* close = root->FindChildByName2<SButton>(L"btn_close");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->GetAccel(), L"esc");
  // IsClass matches the element's own class and every base in its chain, while GetObjectClass
  // returns only the most derived name.
  EXPECT_TRUE(close->IsClass(L"imgbtn"));
  EXPECT_TRUE(close->IsClass(L"BUTTON"));
  EXPECT_TRUE(close->IsClass(L"window"));
  EXPECT_FALSE(close->IsClass(L"text"));
  EXPECT_EQ(close->GetObjectClass(), L"imgbtn");
  EXPECT_EQ(root->FindChildByClass(L"progress")->GetName(), L"pg_sample");
}

TEST_F(ElementTree, UserDataIsAnInteger) {
  EXPECT_EQ(host_->FindChildByName(L"txt_sample_data")->GetUserData(), 1);
}

TEST_F(ElementTree, ProgramClassesAnswerTheirBaseChain) {
  auto& f = app_->Factory();
  // Each class is registered under a base name, so part answers part, captionex, caption and
  // window.
  ASSERT_TRUE(f.RegisterWindow<SWindow>(L"captionex", L"caption"));
  ASSERT_TRUE(f.RegisterWindow<SWindow>(L"part", L"captionex"));
  // A second registration under an existing name is refused, and the first one stays in force.
  EXPECT_FALSE(f.RegisterWindow<SButton>(L"part", L"window"));  // no replacing
  auto part = f.CreateWindow(L"part");
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->IsClass(L"part"));
  EXPECT_TRUE(part->IsClass(L"captionex"));
  EXPECT_TRUE(part->IsClass(L"caption"));
  EXPECT_TRUE(part->IsClass(L"window"));
  EXPECT_FALSE(part->IsClass(L"button"));
  EXPECT_EQ(f.CreateWindow(L"colorrect"), nullptr);  // a skin is no window
  EXPECT_EQ(f.CreateSkin(L"text"), nullptr);
}

TEST_F(ElementTree, CreatesChildrenFromXmlText) {
  SWindow* body = host_->FindChildByName(L"body");
  size_t before = body->GetChildrenCount();
  // CreateChildren returns the first element it made and appends all of them after the existing
  // children.
  SWindow* first = body->CreateChildren(L"<text name=\"n1\" text=\"确定\"/><button name=\"n2\"/>");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), L"n1");
  // The stored text is not the attribute verbatim; this app returns L"OK" for it.
  EXPECT_EQ(first->GetWindowText(), L"OK");
  EXPECT_EQ(body->GetChildrenCount(), before + 2);
  // Malformed XML yields nullptr and records an error on the app rather than throwing.
  EXPECT_EQ(body->CreateChildren(L"<text"), nullptr);
  EXPECT_FALSE(app_->Errors().empty());
  // An include brings the sub-layout's children in.
  before = body->GetChildrenCount();
  body->CreateChildren(L"<include src=\"LAYOUT:part_sample\"/>");
  EXPECT_EQ(body->GetChildrenCount(), before + 3);
}

TEST_F(ElementTree, SrcReplacesEveryOldChildAndOldHandlesDie) {
  SWindow* page = host_->FindChildByName(L"page_sub");
  ASSERT_EQ(page->GetChildrenCount(), 3u);
  int oldHandle = page->GetChild(0)->GetHandle();
  page->CreateChildren(L"<text name=\"extra\"/>");
  ASSERT_EQ(page->GetChildrenCount(), 4u);
  // Setting src drops all four children, including the one added after load, and loads the
  // sub-layout's three.
  EXPECT_EQ(page->SetAttribute(L"src", L"LAYOUT:part_sample"), AttrResult::Ok);
  EXPECT_EQ(page->GetChildrenCount(), 3u);
  EXPECT_EQ(SWindow::FromHandle(oldHandle), nullptr);
  EXPECT_EQ(page->FindChildByName(L"extra"), nullptr);
  // A sub-layout that is not there is refused and keeps the children.
  EXPECT_EQ(page->SetAttribute(L"src", L"LAYOUT:missing"), AttrResult::Refused);
  EXPECT_EQ(page->GetChildrenCount(), 3u);
}

TEST_F(ElementTree, DestroyChildRemovesItAndItsHandle) {
  SWindow* bar = host_->FindChildByName(L"bottom_bar");
  SWindow* ok = bar->FindChildByName(L"btn_ok");
  int handle = ok->GetHandle();
  EXPECT_EQ(SWindow::FromHandle(handle), ok);
  EXPECT_TRUE(bar->DestroyChild(ok));
  EXPECT_EQ(SWindow::FromHandle(handle), nullptr);
  EXPECT_EQ(bar->GetChildrenCount(), 1u);
  // The bar itself is not its own child, so this returns false.
  EXPECT_FALSE(bar->DestroyChild(bar));
}

TEST_F(ElementTree, NameTableGivesIds) {
  std::vector<LayoutNode> layouts;
  for (const auto& name : {L"LAYOUT:dlg_sample", L"LAYOUT:part_sample"}) layouts.push_back(*app_->LoadLayout(name));
  auto rows = NamedIdTable::Compile(layouts, 65536);
  app_->NameTable().Install(rows);
  ASSERT_GT(app_->NameTable().Size(), 10u);
  // Installed rows are strictly ascending by name, which also rules out duplicate names.
  for (size_t i = 1; i < app_->NameTable().Rows().size(); ++i) {
    EXPECT_LT(app_->NameTable().Rows()[i - 1].name, app_->NameTable().Rows()[i].name);
  }
  // A new host is built after Install so its elements pick up ids from the table.
  SHostWnd host(L"LAYOUT:dlg_sample");
  ASSERT_TRUE(host.CreateFromLayout());
  int id = *app_->NameTable().Find(L"txt_line");
  ASSERT_NE(host.GetRoot()->FindChildByID(id), nullptr);
  EXPECT_EQ(host.GetRoot()->FindChildByID(id)->GetName(), L"txt_line");
  // An id written in the layout wins over the table.
  EXPECT_EQ(host.FindChildByName(L"btn_ok")->GetID(), 1);
  EXPECT_FALSE(app_->NameTable().Find(L"not_a_name"));
}

}  // namespace
}  // namespace tw::ui
