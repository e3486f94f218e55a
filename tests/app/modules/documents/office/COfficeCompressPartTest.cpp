// The Word page in an offscreen host: its faces in both languages and two
// scales, runs from the start button to the summary, refusals during a run,
// closing during a run, the ratio and mode controls, and files loaded from
// another thread.
#include "app/modules/documents/office/COfficeCompressPart.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/ui/controls/combo/SComboBoxEx.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "tests/app/modules/documents/DocPageFixture.h"
#include "tests/app/modules/documents/office/OfficeDocs.h"
#include "tests/app/ui/PageTestUtil.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/image/ImageTestEnv.h"
#include "tests/platform/ui/UiTestApp.h"
#include "tests/support/PumpUntil.h"

using namespace tw::modules::documents;
using namespace tw::ui;

namespace {

using tw::ui::Rect;
using tw::ui::SWindow;

using twtest::FaceCase;

class OfficePage : public twtest::DocPageFixture<COfficeCompressPart> {
 protected:
  void Open(bool english = false, int scale = 100) {
    twtest::ImageCacheDir();
    OpenPage(english, scale, L"office_host", "part_word", "office.ini", [](COfficeCompressPart& p) {
      p.SetOfficeType(kOfficeWord);
      return p.PageKey();
    });
  }

  std::wstring Doc(const std::string& name, int pictureSets = 1, const std::string& kind = "docx") {
    twtest::MakeOfficeDoc(kind, work / name,
                          pictureSets > 0 ? twtest::MakeOfficePictures(work / ("pics-" + name), pictureSets)
                                          : std::vector<std::filesystem::path>{});
    return W(work / name);
  }
};

class OfficePageFaces : public OfficePage, public ::testing::WithParamInterface<FaceCase> {
 protected:
  void TestBody() override {}
};

TEST_P(OfficePageFaces, ShowTheListAndTheSettingsInsideTheWindow) {
  const FaceCase c = GetParam();
  Open(c.english, c.scale);
  const std::string tag = std::to_string(c.scale) + (c.english ? "_en.png" : "_zh.png");
  EXPECT_TRUE(Find(L"btnDropfile")->IsVisible());
  EXPECT_TRUE(Find(L"winOfficeRight")->IsDisabled());
  EXPECT_EQ(Find(L"txtSupportFileFormats")->GetWindowText(), c.english ? L"docx files only" : L"仅支持docx格式文件");
  const auto* empty = twtest::Snapshot(*host, "office_page_empty_" + tag);
  ASSERT_NE(empty, nullptr);
  EXPECT_GT(twtest::CountInk(*empty, Find(L"btnDropfile")->GetWindowRect(), tw::ui::test::kWhite), 100);

  EXPECT_EQ(page->AddFiles({Doc("a.docx", 0), Doc("b.docx", 0)}), 2);
  host->UpdateLayout();
  EXPECT_FALSE(Find(L"btnDropfile")->IsVisible());
  EXPECT_FALSE(Find(L"winOfficeRight")->IsDisabled());
  auto* header = host->FindChildByName2<tw::ui::SHeaderCtrl>(L"lvOfficeHeader");
  EXPECT_EQ(header->GetItem(0).text, page->Adapter().HeaderText());
  EXPECT_NE(header->GetItem(0).text.find(L"2"), std::wstring::npos);
  EXPECT_EQ(Find(L"btnOfficeConvert")->GetWindowText(), c.english ? L"Compress now" : L"立即压缩");
  EXPECT_EQ(Find(L"txtOfficeRightTitle")->GetWindowText(), c.english ? L"Word" : L"Word压缩");
  auto* level = host->FindChildByName2<SComboBoxEx>(L"cbxOfficeCompressLevel");
  ASSERT_EQ(level->GetCount(), 3);
  EXPECT_EQ(level->GetLBText(0), c.english ? L"High" : L"高");
  EXPECT_EQ(level->GetCurSel(), 1);
  auto* mode = host->FindChildByName2<SComboBoxEx>(L"cbxOfficeCompressModel");
  ASSERT_EQ(mode->GetCount(), 2);
  EXPECT_EQ(mode->GetLBText(1), c.english ? L"Custom" : L"自定义压缩");
  EXPECT_EQ(Find(L"editOfficeCompressRatio")->GetWindowText(), L"50");

  const auto* full = twtest::Snapshot(*host, "office_page_list_" + tag);
  ASSERT_NE(full, nullptr);
  const Rect client = host->GetRoot()->GetWindowRect();
  for (const wchar_t* name : {L"btnAdd", L"btnAddFolder", L"btnEmpty", L"lvOffice", L"btnOfficeConvert",
                              L"cbxOfficeCompressModel", L"cbxOfficeCompressLevel", L"rdoOfficePathSource",
                              L"rdoOfficePathCustom", L"editOutdir", L"btnOpendir", L"txtOfficeRightTitle"}) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(name));
    const Rect r = Find(name)->GetWindowRect();
    EXPECT_GT(r.Width(), 0);
    EXPECT_LE(r.right, client.right);
    EXPECT_LE(r.bottom, client.bottom);
  }
  EXPECT_GT(twtest::CountInk(*full, Find(L"btnOfficeConvert")->GetWindowRect(), tw::ui::test::kWhite), 100);
  EXPECT_GT(twtest::CountInk(*full, Find(L"lvOffice")->GetWindowRect(), tw::ui::test::kWhite), 200);
}

INSTANTIATE_TEST_SUITE_P(All, OfficePageFaces, twtest::AllFaces(), twtest::FaceName);

TEST_F(OfficePage, StartRunsEveryItemAndSumsUpSuccessesAndFailures) {
  Open();
  twtest::MakeOfficeDoc("zip-encryptioninfo", work / "locked.docx");
  page->AddFiles({Doc("good.docx"), W(work / "locked.docx")});
  Click(L"btnOfficeConvert");
  EXPECT_TRUE(page->IsRunning());
  EXPECT_EQ(Find(L"btnOfficeConvert")->GetWindowText(), L"停止压缩");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown.back().type, Partial);
  EXPECT_EQ(results->shown.back().line, L"成功1个文件，失败1个文件");
  EXPECT_EQ(Find(L"btnOfficeConvert")->GetWindowText(), L"立即压缩");
  EXPECT_EQ(twtest::CheckOfficeOutput(work / "good.docx", work / "good_1.docx"), "");
  EXPECT_FALSE(std::filesystem::exists(work / "locked_1.docx"));
}

// Files handed over during a run join it: none is left pending after the
// summary, and the summary counts them.
TEST_F(OfficePage, FilesListedDuringARunAreRunInIt) {
  Open();
  page->AddFiles({Doc("big.docx", 20)});
  Click(L"btnOfficeConvert");
  ASSERT_TRUE(page->IsRunning());
  EXPECT_EQ(page->AddFiles({Doc("late.docx"), Doc("later.docx")}), 3);
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown.back().line, L"成功3个文件");
  for (const auto& item : page->Adapter().Items()) EXPECT_EQ(item->status.load(), 2) << tw::WideToUtf8Lossy(item->path);
  EXPECT_TRUE(std::filesystem::exists(work / "late_1.docx"));
  EXPECT_TRUE(std::filesystem::exists(work / "later_1.docx"));
}

// The loading dialog is still reading a file into the page when the run's
// last mission ends: the run waits for it, runs what it lists, and ends when
// the loading closes, listed or not.
TEST_F(OfficePage, ARunEndingWhileFilesAreBeingListedWaitsForThem) {
  for (const bool listsOne : {true, false}) {
    SCOPED_TRACE(listsOne ? "a file listed" : "nothing listed");
    Open();
    page->AddFiles({Doc("first.docx")});
    page->LoadingStarted();
    Click(L"btnOfficeConvert");
    ASSERT_TRUE(twtest::PumpUntil([&] { return page->Adapter().Items()[0]->status.load() == 2; }, 60000));
    EXPECT_FALSE(twtest::PumpUntil([&] { return !results->shown.empty(); }, 500));
    EXPECT_TRUE(page->IsRunning());
    // As the loading thread lists a file: the main window refreshes the page.
    page->LoadFiles({listsOne ? Doc("late.docx") : W(work / "notes.txt")});
    page->Refresh();
    page->LoadingEnded();
    ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
    ASSERT_EQ(results->shown.size(), 1u);
    EXPECT_EQ(results->shown.back().line, listsOne ? L"成功2个文件" : L"成功1个文件");
    for (const auto& item : page->Adapter().Items()) EXPECT_EQ(item->status.load(), 2);
    EXPECT_EQ(std::filesystem::exists(work / "late_1.docx"), listsOne);
    ClosePage();
    std::filesystem::remove_all(work);
  }
}

// A run whose files are done but which waits for the loading ends at the
// stop, with its summary; what the loading lists afterwards stays pending.
TEST_F(OfficePage, AStopEndsARunThatWaitsForTheLoading) {
  Open();
  page->AddFiles({Doc("first.docx")});
  page->LoadingStarted();
  Click(L"btnOfficeConvert");
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->Adapter().Items()[0]->status.load() == 2; }, 60000));
  EXPECT_FALSE(twtest::PumpUntil([&] { return Finished(); }, 500));
  Click(L"btnOfficeConvert");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); })) << "the stopped run still waits";
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown.back().line, L"成功1个文件");
  page->LoadFiles({Doc("late.docx")});
  page->Refresh();
  page->LoadingEnded();
  EXPECT_FALSE(twtest::PumpUntil([&] { return page->RunningMissions() > 0 || results->shown.size() > 1; }, 500));
  EXPECT_EQ(page->Adapter().Items().back()->status.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(work / "late_1.docx"));
}

// A file handed over after the stop, while the stopped mission still ends,
// stays pending: the stop ends the run for every file.
TEST_F(OfficePage, AFileHandedOverAfterAStopWaits) {
  Open();
  page->AddFiles({Doc("big.docx", 20)});
  Click(L"btnOfficeConvert");
  Click(L"btnOfficeConvert");
  ASSERT_TRUE(page->IsRunning());
  EXPECT_EQ(page->AddFiles({Doc("late.docx")}), 2);
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
  EXPECT_FALSE(twtest::PumpUntil([&] { return page->RunningMissions() > 0; }, 300));
  EXPECT_EQ(page->Adapter().ItemAt(1)->status.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(work / "late_1.docx"));
  EXPECT_TRUE(results->shown.empty());
}

TEST_F(OfficePage, ARunWhereEveryFileFailsEndsWithTheFailureTip) {
  Open();
  Touch(root / "not-a-folder");
  page->Controller().Settings().outputType = 1;
  page->Controller().Settings().outputdir = W(root / "not-a-folder/out") + L"/";
  page->AddFiles({Doc("a.docx", 0), Doc("b.docx", 0)});
  Click(L"btnOfficeConvert");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
  ASSERT_EQ(results->shown.size(), 1u);
  EXPECT_EQ(results->shown.back().type, Failure);
  EXPECT_EQ(results->shown.back().line, L"压缩失败: 共2个文件");
  for (const auto& item : page->Adapter().Items()) EXPECT_EQ(item->status.load(), 3);
}

TEST_F(OfficePage, AddingClearingAndLeavingAreRefusedDuringARunAndAStopLeavesNoOutput) {
  Open();
  page->AddFiles({Doc("big.docx", 20)});
  Click(L"btnOfficeConvert");
  ASSERT_TRUE(page->IsRunning());
  const size_t before = prompt->tips.size();
  EXPECT_FALSE(page->OnClearList());
  EXPECT_FALSE(page->CanLeave(0, {}));
  EXPECT_FALSE(page->OnPickFiles());
  page->OnDropFiles(nullptr);  // a drop without a file list still tells why
  std::vector<std::wstring> dropped{Doc("c.docx", 0)};
  page->OnDropFiles(&dropped);
  ASSERT_EQ(prompt->tips.size(), before + 5);
  EXPECT_EQ(prompt->tips[before].lines.front(), L"正在执行转换操作中！");
  EXPECT_EQ(page->Adapter().GetCount(), 1);
  Click(L"btnOfficeConvert");
  ASSERT_TRUE(twtest::PumpUntil([&] { return Finished(); }, 60000));
  // Only cancellations: no summary, no output, the row idle.
  EXPECT_EQ(prompt->tips.size(), before + 5);
  EXPECT_TRUE(results->shown.empty());
  EXPECT_FALSE(std::filesystem::exists(work / "big_1.docx"));
  EXPECT_EQ(page->Adapter().Items().front()->status.load(), 0);
  EXPECT_TRUE(twtest::ListTree(root / "data/TWZip/tempOffice").empty());
}

TEST_F(OfficePage, ClosingDuringARunCancelsSavesAndClosesWhenCleared) {
  Open();
  page->Controller().Settings().ratio = 77;
  page->AddFiles({Doc("big.docx", 20)});
  Click(L"btnOfficeConvert");
  EXPECT_FALSE(page->PrepareClose());
  ASSERT_TRUE(twtest::PumpUntil([&] { return page->IsCloseReady(); }, 60000));
  EXPECT_FALSE(std::filesystem::exists(work / "big_1.docx"));
  COfficeOutParam saved(W(root / "office.ini"));
  saved.Load(kOfficeWord);
  EXPECT_EQ(saved.ratio, 77);
  page.reset();
}

TEST_F(OfficePage, TheRatioEditKeepsItsRangeAndTheModeChoosesTheRow) {
  Open();
  page->AddFiles({Doc("a.docx", 0)});
  auto* mode = host->FindChildByName2<SComboBoxEx>(L"cbxOfficeCompressModel");
  mode->SetCurSel(1);
  page->OnModeChanged(1);
  EXPECT_TRUE(Find(L"winCompressRatio")->IsVisible());
  EXPECT_FALSE(Find(L"winCompressLevel")->IsVisible());
  EXPECT_EQ(page->Controller().Settings().model, 1);
  SWindow* edit = Find(L"editOfficeCompressRatio");
  edit->SetWindowText(L"250");
  EXPECT_EQ(edit->GetWindowText(), L"100");
  EXPECT_TRUE(Find(L"btnCompressRatioUp")->IsDisabled());
  Click(L"btnCompressRatioUp");
  EXPECT_EQ(edit->GetWindowText(), L"100");
  edit->SetWindowText(L"0");
  EXPECT_EQ(edit->GetWindowText(), L"1");
  EXPECT_TRUE(Find(L"btnCompressRatioDown")->IsDisabled());
  Click(L"btnCompressRatioDown");
  EXPECT_EQ(edit->GetWindowText(), L"1");
  Click(L"btnCompressRatioUp");
  EXPECT_EQ(edit->GetWindowText(), L"2");
  EXPECT_EQ(page->Controller().Settings().ratio, 2);
  page->OnModeChanged(0);
  EXPECT_FALSE(Find(L"winCompressRatio")->IsVisible());
  EXPECT_TRUE(Find(L"winCompressLevel")->IsVisible());
}

TEST_F(OfficePage, LoadingTakesItsKindOnceAndKeepsTheWindowPumping) {
  Open();
  page->LoadFiles({W(work / "a.doc"), W(work / "b.docx"), W(work / "b.docx"), W(work / "c.xlsx")});
  EXPECT_EQ(page->Adapter().GetCount(), 1);
  EXPECT_EQ(page->rejectedFiles, (std::vector<std::wstring>{L"a.doc", L"b.docx", L"c.xlsx"}));

  std::vector<std::wstring> many;
  for (int i = 0; i < 10000; ++i) many.push_back(W(work / ("many" + std::to_string(i) + ".docx")));
  std::atomic<bool> done{false};
  std::thread loader([&] {
    page->LoadFiles(many);
    done = true;
  });
  int pumps = 0;
  EXPECT_TRUE(twtest::PumpUntil([&] {
    ++pumps;
    return done.load();
  }, 120000));
  loader.join();
  EXPECT_EQ(page->Adapter().GetCount(), 10001);
  EXPECT_GT(pumps, 1);
  ASSERT_TRUE(twtest::PumpUntil([&] { return host->loadReports.size() == 2; }));
  EXPECT_EQ(host->loadReports[0], (std::vector<std::wstring>{L"a.doc", L"b.docx", L"c.xlsx"}));
  EXPECT_TRUE(host->loadReports[1].empty());
}

}  // namespace
