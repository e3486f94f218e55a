/*
 * Tests for the file and folder choosers: each fixture installs a ScriptedFilePicker on a UiApp
 * before any pick runs. Answers queued with AddAnswer are used by later picks in order, and every
 * pick adds a request to `requests`. Each test checks both the paths the pick returns and what the
 * recorded request asked for: title, filters, multiple or folder mode, and start folder.
 * PickerStartFolder adds a temporary home so it can check which real folder each chooser opens in.
 */
#include "app/ui/pickers/CDlgFileSel.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/core/ui/UiBridge.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/ui/host/UiApp.h"
#include "tests/app/ui/RecordingPrompt.h"
#include "tests/support/TempHome.h"

using namespace tw::core;
using namespace tw::ui;

namespace {

// Fresh UiApp and scripted picker for each test, so the index into `requests` counts only this
// test's picks.
class FilePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picker_ = std::make_shared<tw::ui::ScriptedFilePicker>();
    app_.SetFilePicker(picker_);
  }
  tw::ui::UiApp app_;
  std::shared_ptr<tw::ui::ScriptedFilePicker> picker_;
};

// Nothing is queued here, and the test expects both entry points to report a cancel: PickFiles
// returns false without touching `out`, and Show returns kCancelled.
TEST_F(FilePickerTest, CancelLeavesTheOutputEmpty) {
  std::vector<std::wstring> out;
  EXPECT_FALSE(PickFiles(out, nullptr));
  EXPECT_TRUE(out.empty());
  CDlgFileSel sel;
  EXPECT_EQ(CDlgFileSel::kCancelled, sel.Show(nullptr));
}

// PickFiles appends to `out` rather than replacing it, so the existing "/kept" stays first. A path
// containing a space passes through unchanged. With no filters given, exactly one catch-all filter
// is offered, multiple selection is on and folder mode is off.
TEST_F(FilePickerTest, PickFilesOffersOneFilterWithoutFilters) {
  picker_->AddAnswer(std::vector<std::string>{"/a/b.txt", "/a/c d.txt"});
  std::vector<std::wstring> out{L"/kept"};
  ASSERT_TRUE(PickFiles(out, nullptr));
  EXPECT_EQ((std::vector<std::wstring>{L"/kept", L"/a/b.txt", L"/a/c d.txt"}), out);
  ASSERT_EQ(1u, picker_->requests.size());
  ASSERT_EQ(1u, picker_->requests[0].filters.size());
  EXPECT_EQ(L"All File Suport(*.*)", picker_->requests[0].filters[0].name);
  EXPECT_TRUE(picker_->requests[0].multiple);
  EXPECT_FALSE(picker_->requests[0].folders);
}

// The chooser window says what it is for: files or a folder.
TEST_F(FilePickerTest, EveryChooserHasATitle) {
  std::vector<std::wstring> out;
  PickFiles(out, nullptr);
  PickFolders(out, nullptr);
  PickFilesByPatterns({L"*.zip"}, nullptr, out);
  ASSERT_EQ(3u, picker_->requests.size());
  EXPECT_EQ(L"选择文件", picker_->requests[0].title);
  EXPECT_EQ(L"选择文件夹", picker_->requests[1].title);
  EXPECT_EQ(L"选择文件", picker_->requests[2].title);
}

// Trailing separators are stripped, including repeated ones ("/srv//" becomes "/srv"). A lone "/"
// is kept, since stripping it would leave an empty path.
TEST_F(FilePickerTest, FoldersLoseTrailingSeparatorsButTheRootStays) {
  picker_->AddAnswer(std::vector<std::string>{"/", "/home/u/", "/srv//"});
  std::vector<std::wstring> out;
  ASSERT_TRUE(PickFolders(out, nullptr));
  EXPECT_EQ((std::vector<std::wstring>{L"/", L"/home/u", L"/srv"}), out);
  EXPECT_TRUE(picker_->requests[0].folders);
}

// Patterns are lower-cased, and each one is followed by ';' in a single "All Files" filter, so
// {"*.JPG", "*.Zip"} becomes "*.jpg;*.zip;". CaseInsensitivePattern turns a pattern into an
// fnmatch glob that ignores letter case but still needs the exact extension, so "a.jpeg" fails.
TEST_F(FilePickerTest, PatternsAreLowerCasedAndMatchAnyCase) {
  picker_->AddAnswer(std::vector<std::string>{"/p/A.JPG"});
  std::vector<std::wstring> out;
  ASSERT_TRUE(PickFilesByPatterns({L"*.JPG", L"*.Zip"}, nullptr, out));
  ASSERT_EQ(1u, picker_->requests[0].filters.size());
  EXPECT_EQ(L"All Files", picker_->requests[0].filters[0].name);
  EXPECT_EQ(L"*.jpg;*.zip;", picker_->requests[0].filters[0].patterns);
  const std::string pattern = tw::ui::CaseInsensitivePattern(L"*.jpg");
  EXPECT_EQ(0, ::fnmatch(pattern.c_str(), "A.JPG", 0));
  EXPECT_EQ(0, ::fnmatch(pattern.c_str(), "a.Jpg", 0));
  EXPECT_NE(0, ::fnmatch(pattern.c_str(), "a.jpeg", 0));
  // No patterns: no filter, every file.
  picker_->AddAnswer(std::vector<std::string>{"/p/x"});
  ASSERT_TRUE(PickFilesByPatterns({}, nullptr, out));
  // Requests accumulate across picks, so the second pick's request is at index 1.
  EXPECT_TRUE(picker_->requests[1].filters.empty());
}

// A filter with an empty pattern list is dropped. An empty answer means nothing was chosen without
// a cancel, so Show gives kNothing rather than kCancelled.
TEST_F(FilePickerTest, AnEmptyPatternListAddsNoFilter) {
  CDlgFileSel sel;
  sel.AddFilter(L"x", L"");
  picker_->AddAnswer(std::vector<std::string>{});
  EXPECT_EQ(CDlgFileSel::kNothing, sel.Show(nullptr));
  EXPECT_TRUE(picker_->requests[0].filters.empty());
}

// Three calls but only two tips: the call whose first argument is zero shows nothing. The
// recording prompt keeps each tip's lines in call order. Clearing the prompt afterwards unhooks
// the recorder from the shared UI bridge.
TEST_F(FilePickerTest, FilteredFilesTip) {
  auto prompt = std::make_shared<RecordingPrompt>();
  SetUserPrompt(prompt);
  ShowFilteredFilesTip(2, 2);
  ShowFilteredFilesTip(0, 1);
  ShowFilteredFilesTip(1, 3);
  SetUserPrompt(nullptr);
  ASSERT_EQ(2u, prompt->tips.size());
  EXPECT_EQ(std::vector<std::wstring>{L"列表中已存在该文件"}, prompt->tips[0].lines);
  EXPECT_EQ(std::vector<std::wstring>{L"已为您过滤2个无法识别或已存在的文件"}, prompt->tips[1].lines);
}

}  // namespace

// Every chooser opens in a real folder (GTK's "Recent" takes no typed path):
// the one asked for when it exists, else where the last choice was made,
// else the home folder.
class PickerStartFolder : public TempHome {
 protected:
  // TempHome::SetUp must run first so that `root` and its home folder exist before any start
  // folder is worked out.
  void SetUp() override {
    TempHome::SetUp();
    picker_ = std::make_shared<tw::ui::ScriptedFilePicker>();
    app_.SetFilePicker(picker_);
  }
  // Queues one answer (none by default) and runs one CDlgFileSel with the asked folder and mode.
  // Returns the start folder of the newest request, or an empty string if the picker was never
  // asked.
  std::string StartOfNextPick(const std::wstring& asked, bool folders = false,
                              std::optional<std::vector<std::string>> answer = std::nullopt) {
    picker_->AddAnswer(std::move(answer));
    CDlgFileSel sel;
    sel.SetFolder(asked);
    sel.SetFolderMode(folders);
    sel.Show(nullptr);
    return picker_->requests.empty() ? std::string() : picker_->requests.back().startFolder;
  }
  tw::ui::UiApp app_;
  std::shared_ptr<tw::ui::ScriptedFilePicker> picker_;
};

// Trace: the first pick asks for b and opens there, and choosing a/x.txt makes a the last folder.
// The second asks for a missing folder and opens in a; choosing "b/inner/" makes b the last
// folder. The third asks nothing and opens in b. Once b is deleted, the fourth falls back to
// root/home.
TEST_F(PickerStartFolder, AskedThenLastChoiceThenHome) {
  const auto a = root / "a", b = root / "b";
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b / "inner");
  Touch(a / "x.txt");
  // The asked folder; a file chosen there makes its folder the last one.
  EXPECT_EQ(StartOfNextPick(W(b), false, std::vector<std::string>{(a / "x.txt").string()}), b.string());
  // An asked folder that does not exist gives way to the last choice's.
  EXPECT_EQ(StartOfNextPick(W(root / "gone"), true, std::vector<std::string>{(b / "inner").string() + "/"}),
            a.string());
  // A chosen folder: the folder that holds it is the last one.
  EXPECT_EQ(StartOfNextPick(L""), b.string());
  // LastFolder is static, so the last folder carries over between separate CDlgFileSel objects.
  EXPECT_EQ(CDlgFileSel::LastFolder(), W(b));
  // The last folder is gone: the home folder.
  std::filesystem::remove_all(b);
  EXPECT_EQ(StartOfNextPick(L""), (root / "home").string());
}
