/*
 * Tests CPartManager, which builds every module's page once through a factory at construction and
 * then switches between them. A switch asks the current page whether it may leave, detaches it
 * from the host, attaches the new page, hands it the files and records the module's name in the
 * usage context. The recording host calls OnInit on attach, so a page's init count counts its
 * attachments. The fixture's factory logs each module it is asked for and has no page for module
 * 3.
 */
#include "app/shell/pages/CPartManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/core/maker/UsageEvents.h"
#include "tests/app/shell/pages/FakePage.h"

using namespace tw::core;
using namespace tw::shell;
using namespace tw::ui;

namespace {

struct RecordingHost : IPageHost {
  void AttachPage(ICompressPart& page) override {
    attached.push_back(&page);
    page.OnInit();
  }
  void DetachPage(ICompressPart& page) override { std::erase(attached, &page); }
  std::vector<ICompressPart*> attached;
};

class PartManagerTest : public ::testing::Test {
 protected:
  PartManagerTest()
      : parts_(host_, [this](int module) -> std::unique_ptr<ICompressPart> {
          // Records the call order so the first test can check it.
          order_.push_back(module);
          if (module == 3) return nullptr;  // no audio page in this build
          auto page = std::make_unique<FakePage>(module);
          pages_[module] = page.get();
          return page;
        }) {}
  RecordingHost host_;
  std::vector<int> order_;
  std::map<int, FakePage*> pages_;
  CPartManager parts_;
};

TEST_F(PartManagerTest, PagesAreMadeOnceInTheFixedOrder) {
  // Module 0 is never asked for; it stands for having no page, which is also where the manager
  // starts.
  EXPECT_EQ((std::vector<int>{2, 3, 1, 5, 4, 7, 6, 8}), order_);
  EXPECT_EQ(nullptr, parts_.Current());
  EXPECT_EQ(0, parts_.CurrentModule());
  EXPECT_EQ(nullptr, parts_.Page(3));
}

TEST_F(PartManagerTest, SwitchingAttachesTheNewPageAndRecordsItsName) {
  ASSERT_TRUE(parts_.SwitchPart(4, {}));
  EXPECT_EQ(pages_[4], parts_.Current());
  EXPECT_EQ(4, parts_.CurrentModule());
  EXPECT_EQ(std::vector<ICompressPart*>{pages_[4]}, host_.attached);
  EXPECT_EQ(1, pages_[4]->inits);
  // Module 4 is recorded under the name "PDF"; switching to 0 below clears the name.
  EXPECT_EQ(L"PDF", GetUsageContext()[L"function_module"]);

  // Switching to 0 detaches the page and leaves none current.
  ASSERT_TRUE(parts_.SwitchPart(0, {}));
  EXPECT_EQ(nullptr, parts_.Current());
  EXPECT_TRUE(host_.attached.empty());
  EXPECT_EQ(L"", GetUsageContext()[L"function_module"]);
}

TEST_F(PartManagerTest, ARefusingPageStaysCurrentAndAttached) {
  ASSERT_TRUE(parts_.SwitchPart(5, {L"/a/x.gif"}));
  pages_[5]->allowLeave = false;
  // The page refuses to leave, so nothing changes and the new page receives none of the files.
  EXPECT_FALSE(parts_.SwitchPart(1, {L"/a/y.png"}));
  EXPECT_EQ(pages_[5], parts_.Current());
  EXPECT_EQ(std::vector<ICompressPart*>{pages_[5]}, host_.attached);
  EXPECT_TRUE(pages_[1]->list.empty());
  EXPECT_EQ(5, parts_.CurrentModule());

  pages_[5]->allowLeave = true;
  EXPECT_TRUE(parts_.SwitchPart(1, {L"/a/y.png"}));
  EXPECT_TRUE(pages_[5]->list.empty());  // cleared on consent
  EXPECT_EQ(std::vector<std::wstring>{L"/a/y.png"}, pages_[1]->list);
  EXPECT_EQ(std::vector<ICompressPart*>{pages_[1]}, host_.attached);
}

TEST_F(PartManagerTest, APageThatTakesNoFileLeavesNoPageCurrent) {
  ASSERT_TRUE(parts_.SwitchPart(2, {}));
  pages_[7]->acceptFiles = false;
  // The page lists nothing, so AddFiles returns 0 and the switch fails; page 2 has already been
  // detached by then, so no page is current.
  EXPECT_FALSE(parts_.SwitchPart(7, {L"/a/x.doc"}));
  EXPECT_EQ(nullptr, parts_.Current());
  EXPECT_TRUE(host_.attached.empty());
  // The next switch works again.
  EXPECT_TRUE(parts_.SwitchPart(8, {}));
  EXPECT_EQ(pages_[8], parts_.Current());
}

TEST_F(PartManagerTest, AModuleWithoutAPageLeavesTheHomeView) {
  ASSERT_TRUE(parts_.SwitchPart(6, {}));
  // With no page for module 3 the switch still succeeds, but the previous module number stays.
  EXPECT_TRUE(parts_.SwitchPart(3, {L"/a/x.mp3"}));
  EXPECT_EQ(nullptr, parts_.Current());
  EXPECT_EQ(6, parts_.CurrentModule());
}

}  // namespace
