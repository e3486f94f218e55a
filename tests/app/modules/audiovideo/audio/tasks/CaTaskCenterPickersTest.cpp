// The audio page's pickers, answered by a scripted chooser.
#include <gtest/gtest.h>

#include "app/core/settings/GlobalSetting.h"
#include "app/modules/audiovideo/audio/data/CaFileArgConvert.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCenter.h"
#include "platform/ui/host/UiApp.h"
#include "tests/app/modules/audiovideo/audio/AudioTestSupport.h"

using namespace tw::core;
using namespace tw::modules::audiovideo;

namespace {

// A scripted picker answers every dialog. The "AudioMain" window records each UM_OPEN_FILES list
// with its LPARAM, and a FakePage on that window is attached to the center.
class CaTaskCenterPickersTest : public audiotest::AudioHome {
 protected:
  void SetUp() override {
    AudioHome::SetUp();
    picker = std::make_shared<tw::ui::ScriptedFilePicker>();
    app.SetFilePicker(picker);
    main = tw::CreateMessageWindow(L"AudioMain", L"", [this](tw::HWND, tw::UINT m, tw::WPARAM w, tw::LPARAM l) -> tw::LRESULT {
      if (m == UM_OPEN_FILES) {
        // WPARAM carries a heap-allocated list whose ownership passes to the handler. The
        // unique_ptr frees it after the copy.
        std::unique_ptr<std::vector<std::wstring>> list(reinterpret_cast<std::vector<std::wstring>*>(w));
        opened.push_back(*list);
        modules.push_back(l);
      }
      return 0;
    });
    page = std::make_unique<audiotest::FakePage>(main);
    center.SetPage(page.get());
  }
  void TearDown() override {
    // The global singleton outlives the test, so the doneCreatDir flag set by AChosenOutputFolder
    // is cleared.
    GlobalSetting::Instance().doneCreatDir = false;
    // Posted UM_OPEN_FILES messages are handled, and their lists freed, before the window goes
    // away.
    tw::PumpPendingMessages();
    tw::DestroyWindow(main);
    AudioHome::TearDown();
  }

  tw::ui::UiApp app;
  std::shared_ptr<tw::ui::ScriptedFilePicker> picker;
  tw::HWND main = nullptr;
  std::vector<std::vector<std::wstring>> opened;
  std::vector<tw::LPARAM> modules;
  std::unique_ptr<audiotest::FakePage> page;
  CaTaskCenter center;
};

TEST_F(CaTaskCenterPickersTest, FilesArePickedThroughTheAcceptedPatterns) {
  std::vector<std::wstring> out;
  // With no answer queued the pick returns false.
  EXPECT_FALSE(center.PickFiles(nullptr, out));
  picker->AddAnswer(std::vector<std::string>{"/m/a.mp3", "/m/b.FLAC"});
  EXPECT_TRUE(center.PickFiles(nullptr, out));
  EXPECT_EQ(out, (std::vector<std::wstring>{L"/m/a.mp3", L"/m/b.FLAC"}));
  const tw::ui::PickRequest& request = picker->requests.back();
  // There are six filters. The first, "All Support", joins every pattern with a trailing ';', and
  // the last holds only *.flac.
  ASSERT_EQ(request.filters.size(), 6u);
  EXPECT_EQ(request.filters[0].name, L"All Support");
  EXPECT_NE(request.filters[0].patterns.find(L"*.mp3;"), std::wstring::npos);
  EXPECT_NE(request.filters[0].patterns.find(L"*.sacd;"), std::wstring::npos);
  EXPECT_EQ(request.filters[0].patterns.back(), L';');
  EXPECT_EQ(request.filters[5].patterns, L"*.flac");
  EXPECT_TRUE(request.multiple);
}

// Every file below the chosen folders goes to the main window for the
// audio module, also when there is none; a cancel sends nothing.
TEST_F(CaTaskCenterPickersTest, PickedFoldersReachTheMainWindowExpanded) {
  // With no answer queued, nothing is posted and the call returns false.
  EXPECT_FALSE(center.PickFolder(nullptr));
  std::filesystem::create_directories(music / "sub");
  Touch(music / "sub" / "a.wav");
  std::filesystem::create_directories(root / "empty");
  picker->AddAnswer(std::vector<std::string>{music.string()});
  EXPECT_TRUE(center.PickFolder(nullptr));
  picker->AddAnswer(std::vector<std::string>{(root / "empty").string()});
  EXPECT_TRUE(center.PickFolder(nullptr));
  // Folder results arrive as posted messages, so they are read only after pumping.
  tw::PumpPendingMessages();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], std::vector<std::wstring>{W(music / "sub" / "a.wav")});
  // An empty folder still posts a message, carrying an empty list.
  EXPECT_TRUE(opened[1].empty());
  EXPECT_EQ(modules, (std::vector<tw::LPARAM>{3, 3}));
  EXPECT_TRUE(picker->requests.back().folders);
}

// The chosen folder becomes the working one; with the output subfolder on,
// the box shows where the files will land while the setting keeps the folder.
TEST_F(CaTaskCenterPickersTest, AChosenOutputFolder) {
  CaFileArgConvert file;
  CaConvertParams working;
  working.dir = L"/before/";
  // With no answer the call still returns true, and both the working dir and the file's params
  // hold "/before/".
  EXPECT_TRUE(center.ChooseOutputFolder(nullptr, working, file));
  EXPECT_EQ(working.dir, L"/before/");
  EXPECT_EQ(file.GetParams().dir, L"/before/");
  EXPECT_EQ(picker->requests.back().folders, true);
  EXPECT_FALSE(picker->requests.back().multiple);

  // With doneCreatDir on, the chosen folder gets a trailing '/' and is created. The page text adds
  // a subfolder, while working.dir and the file params keep the bare folder.
  GlobalSetting::Instance().doneCreatDir = true;
  picker->AddAnswer(std::vector<std::string>{(root / "Out").string()});
  EXPECT_TRUE(center.ChooseOutputFolder(nullptr, working, file));
  EXPECT_EQ(working.dir, W(root / "Out") + L"/");
  EXPECT_TRUE(std::filesystem::is_directory(root / "Out"));
  EXPECT_EQ(page->outputText, W(root / "Out") + L"/TollwickZip/");
  EXPECT_EQ(file.GetParams().dir, working.dir);
}

}  // namespace
