// Office missions on an Office page's controller and manager, over packages
// written here: output names and folders, refusals, the no-gain rule, a
// stop mid-run, an output folder that cannot be made. Outcomes are checked
// on disk and in the items.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/modules/documents/office/COfficeCompressController.h"
#include "app/modules/documents/office/COfficeCompressMission.h"
#include "tests/app/modules/documents/office/OfficeDocs.h"
#include "tests/app/ui/missions/MissionMailbox.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/platform/image/ImageTestEnv.h"
#include "tests/support/TempHome.h"

using namespace tw::modules::documents;
using namespace tw::ui;

namespace {

namespace fs = std::filesystem;

class OfficeMissionTest : public TempHome {
 protected:
  void SetUp() override {
    twtest::ImageCacheDir();
    TempHome::SetUp();
    docs = root / "docs";
    fs::create_directories(docs);
    controller = std::make_unique<COfficeCompressController>(
        [this](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { mailbox.Deliver(m, w, l); });
    controller->SetOfficeType(kOfficeWord);
  }
  void TearDown() override {
    controller.reset();
    TempHome::TearDown();
  }

  OfficeItemPtr Item(const fs::path& path) { return std::make_shared<CPOfficeItem>(W(path), OfficeItemKind::Office); }
  // Runs the items through the start button and waits for the end.
  std::vector<twtest::MissionPost> RunAll(const std::vector<OfficeItemPtr>& items) {
    controller->StartAll(items);
    return mailbox.WaitAllDone();
  }
  std::wstring Error(const OfficeItemPtr& item) {
    std::lock_guard lock(item->mutex);
    return item->errorText;
  }
  std::wstring Output(const OfficeItemPtr& item) {
    std::lock_guard lock(item->mutex);
    return item->outputPath;
  }

  fs::path docs;
  twtest::MissionMailbox mailbox;
  std::unique_ptr<COfficeCompressController> controller;
};

TEST_F(OfficeMissionTest, CompressesNextToTheSourceUnderAFreeName) {
  const fs::path source = docs / "report.docx";
  twtest::MakeOfficeDoc("docx", source, twtest::MakeOfficePictures(root / "pics"));
  const auto item = Item(source);
  const auto posts = RunAll({item});
  ASSERT_EQ(posts.front().w, kMissionSucceeded);
  const fs::path output = docs / "report_1.docx";
  EXPECT_EQ(Output(item), W(output));
  EXPECT_EQ(item->status.load(), 2);
  EXPECT_EQ(item->runState.load(), 2);
  EXPECT_EQ(item->percent.load(), 100);
  EXPECT_EQ(twtest::CheckOfficeOutput(source, output), "");
  EXPECT_LT(fs::file_size(output), fs::file_size(source));
  EXPECT_NE(item->resultSizeText, L"--");
}

TEST_F(OfficeMissionTest, ANoGainResultBecomesACopyOfTheSource) {
  // No pictures, packed at level 9; light strength repacks at level 1.
  controller->Settings().model = 0;
  controller->Settings().level = 2;
  controller->Settings().outputType = 1;
  controller->Settings().outputdir = W(root / "out") + L"/";
  const fs::path source = docs / "plain.docx";
  twtest::MakeOfficeDoc("docx-level9", source);
  const auto item = Item(source);
  RunAll({item});
  const fs::path output = root / "out" / "plain.docx";
  ASSERT_TRUE(fs::exists(output));
  EXPECT_EQ(twtest::ReadBytes(output), twtest::ReadBytes(source));
  EXPECT_EQ(item->status.load(), 2);
  EXPECT_EQ(item->percent.load(), 100);
}

TEST_F(OfficeMissionTest, RefusedAndFailedDocumentsLeaveNoOutput) {
  twtest::MakeOfficeDoc("zip-encryptioninfo", docs / "locked.docx");
  twtest::MakeOfficeDoc("ole-encryptioninfo", docs / "ole.docx");
  twtest::MakeOfficeDoc("docx", docs / "gone.docx");
  const auto locked = Item(docs / "locked.docx");
  const auto ole = Item(docs / "ole.docx");
  const auto gone = Item(docs / "gone.docx");
  fs::remove(docs / "gone.docx");
  const auto posts = RunAll({locked, ole, gone});
  for (const auto& item : {locked, ole, gone}) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(item->path));
    EXPECT_EQ(item->status.load(), 3);
    EXPECT_TRUE(Output(item).empty());
  }
  for (const auto& item : {ole, gone}) {
    EXPECT_EQ(item->code, -1);
    EXPECT_EQ(Error(item), L"文件格式不正确");
  }
  for (const auto& p : posts)
    if (p.l != tw::ui::kMissionsAllDone) {
      EXPECT_EQ(p.w, kMissionFailed);
    }
  EXPECT_EQ(twtest::ListTree(docs), (std::vector<std::string>{"locked.docx", "ole.docx"}));
}

TEST_F(OfficeMissionTest, ALockedDocumentSaysItIsProtectedByAPassword) {
  // As an office suite stores it, and a package that names its encryption.
  twtest::MakeOfficeDoc("ole-encryptedpackage", docs / "suite.xlsx");
  twtest::MakeOfficeDoc("zip-encryptioninfo", docs / "package.xlsx");
  const auto suite = Item(docs / "suite.xlsx");
  const auto package = Item(docs / "package.xlsx");
  RunAll({suite, package});
  for (const auto& locked : {suite, package}) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(locked->path));
    EXPECT_EQ(locked->status.load(), 3);
    EXPECT_EQ(Error(locked), L"受密码保护");
    EXPECT_TRUE(Output(locked).empty());
  }
}

TEST_F(OfficeMissionTest, AnOutputFolderThatCannotBeMadeFailsTheRow) {
  Touch(root / "afile");
  controller->Settings().outputType = 1;
  controller->Settings().outputdir = W(root / "afile" / "sub") + L"/";
  twtest::MakeOfficeDoc("docx", docs / "a.docx");
  const auto item = Item(docs / "a.docx");
  const auto posts = RunAll({item});
  EXPECT_EQ(posts.front().w, kMissionFailed);
  EXPECT_EQ(item->status.load(), 3);
  EXPECT_EQ(item->code, -3);
  EXPECT_EQ(Error(item), L"输出路径错误");
}

TEST_F(OfficeMissionTest, StopMidRunLeavesNoOutputAndAnIdleRow) {
  const fs::path source = docs / "big.docx";
  twtest::MakeOfficeDoc("docx", source, twtest::MakeOfficePictures(root / "pics", 12));
  const auto item = Item(source);
  controller->StartAll({item});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (item->percent.load() <= 10 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GT(item->percent.load(), 10);
  ASSERT_LT(item->percent.load(), 90) << "the run ended before it could be stopped";
  controller->Missions().CancelAll();
  const auto posts = mailbox.WaitAllDone();
  EXPECT_EQ(posts.front().w, kMissionCancelled);
  EXPECT_EQ(item->status.load(), 0);
  EXPECT_EQ(item->runState.load(), 0);
  EXPECT_EQ(item->percent.load(), 0);
  EXPECT_EQ(item->code, 0);
  EXPECT_TRUE(Error(item).empty());
  EXPECT_TRUE(Output(item).empty());
  EXPECT_EQ(twtest::ListTree(docs), (std::vector<std::string>{"big.docx"}));
  EXPECT_TRUE(twtest::ListTree(root / "data" / "TWZip" / "tempOffice").empty());
}

TEST_F(OfficeMissionTest, StrengthComesFromTheSettingsAtCreation) {
  const auto item = Item(docs / "x.docx");
  auto& s = controller->Settings();
  s.model = 0;
  s.level = 2;
  COfficeCompressMission light(item, s);
  s.model = 1;
  s.ratio = 0;
  COfficeCompressMission keep(item, s);
  s.ratio = 80;
  COfficeCompressMission custom(item, s);
  s.ratio = 10;  // after creation: not seen
  EXPECT_EQ(light.Strength(), 10);
  EXPECT_EQ(keep.Strength(), 50);
  EXPECT_EQ(custom.Strength(), 80);
}

}  // namespace
