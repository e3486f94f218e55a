// The compress dialog offscreen: what each format allows, the record each
// choice sends to the main window, the checks that keep it open, the folder
// it remembers, and the archive the job then writes from that record.
#include "app/archive/dialogs/SDlgFileCompress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <optional>

#include "app/archive/ZipOutParam.h"
#include "app/archive/jobs/FileCompressAction.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/controls/widgets/SWitchControl.h"
#include "app/ui/windows/SDlgToastOwn.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "platform/ui/controls/SEdit.h"
#include "platform/ui/controls/SListBox.h"
#include "platform/win/Messages.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/app/archive/jobs/FakeJobUi.h"
#include "tests/app/ui/RecordingPrompt.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/platform/ui/HostTestUtil.h"

using namespace tw::archive;
using namespace tw::core;
using namespace tw::ui;

namespace {

namespace fs = std::filesystem;
using tw::ui::SComboBoxEx;
using tw::ui::SHostDialog;

// Sets up a scripted file picker and a recording prompt, and clears two GlobalSetting flags. It
// creates in/a.txt (5000 bytes), in/b.txt and in/dir/sub/c.txt, plus a main window that takes the
// posted records and counts start and restore messages.
class CompressDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = shelltest::MakeProgramApp(false);
    picker_ = std::make_shared<tw::ui::ScriptedFilePicker>();
    app_->SetFilePicker(picker_);
    SetUserPrompt(prompt_);
    // With doneCreatDir off, shown folders have no extra subfolder. The remembered-folder test
    // turns it on and then expects a TollwickZip subfolder.
    GlobalSetting::Instance().doneCreatDir = false;
    GlobalSetting::Instance().doneOpenFile = false;
    fs::create_directories(work / "in/dir/sub");
    std::ofstream(work / "in/a.txt") << std::string(5000, 'a');
    std::ofstream(work / "in/b.txt") << "bee";
    std::ofstream(work / "in/dir/sub/c.txt") << "sea";
    // For UM_START_COMPRESS, wparam and lparam pass ownership to record and sent. starts counts
    // them, and restores counts UM_RESTORE_MAIN_WINDOW.
    main_ = tw::CreateMessageWindow(L"TestMain", L"", [this](tw::HWND h, tw::UINT m, tw::WPARAM w, tw::LPARAM l) {
      if (m == UM_START_COMPRESS) {
        record.reset(reinterpret_cast<FileCompressParam*>(w));
        sent.reset(reinterpret_cast<std::vector<std::wstring>*>(l));
        ++starts;
        return tw::LRESULT{0};
      }
      if (m == UM_RESTORE_MAIN_WINDOW) {
        ++restores;
        return tw::LRESULT{0};
      }
      return tw::DefWindowProc(h, m, w, l);
    });
  }
  void TearDown() override {
    // The global modal hook and prompt are cleared before the windows they point at go away.
    SHostDialog::SetModalHook(nullptr);
    SetUserPrompt(nullptr);
    SDlgToastOwn::DestroyInstance();
    tw::DestroyWindow(main_);
    app_.reset();
  }
  std::wstring W(const std::string& name) const { return tw::Utf8ToWideLossy(work / name); }

  // Runs a dialog on the files; `act` works in it and answers an end code
  // when it leaves the dialog open (nullopt: the dialog ended itself).
  int Run(const std::vector<std::wstring>& files, const std::function<std::optional<int>(SDlgFileCompress&)>& act) {
    // The hook runs for every modal dialog, but acts only once and only on this one; any other
    // modal dialog, such as the picker or a prompt, gets nullopt and runs normally. An int from
    // act ends the modal loop with that code. With nullopt, act must have ended the dialog itself,
    // for example by clicking compress.
    SDlgFileCompress dialog(files, main_);
    bool acted = false;
    SHostDialog::SetModalHook([&](SHostDialog& d) -> std::optional<int> {
      if (acted || &d != &dialog) return std::nullopt;
      acted = true;
      return act(dialog);
    });
    const int code = dialog.DoModal(nullptr);
    SHostDialog::SetModalHook(nullptr);
    EXPECT_TRUE(acted);
    return code;
  }

  // Asserts the child exists and is visible before clicking its centre, so a hidden control fails
  // the test instead of taking the click.
  static void Click(SDlgFileCompress& d, const wchar_t* name) {
    auto* w = d.FindChildByName(name);
    ASSERT_NE(w, nullptr) << tw::WideToUtf8Lossy(name);
    ASSERT_TRUE(w->IsVisible(true)) << tw::WideToUtf8Lossy(name);
    tw::ui::test::Click(d, tw::ui::test::CentreOf(d, name));
  }
  // Focuses by clicking, then sends one WM_CHAR per code unit. The text is appended to what the
  // edit holds: "1" then "a2" ends as "12" because the edit drops the letter.
  static void Type(SDlgFileCompress& d, const wchar_t* name, const std::wstring& text) {
    Click(d, name);
    for (wchar_t c : text) d.InjectKey(tw::ui::WM_CHAR, c);
  }
  static SComboBoxEx* List(SDlgFileCompress& d, const wchar_t* name) {
    return d.FindChildByName2<SComboBoxEx>(name);
  }
  // Reads item data, not labels. For the format list these are format numbers 0 to 6, in the order
  // zip, 7z, tar, gz, bz2, xz, wim.
  static std::vector<intptr_t> Data(SDlgFileCompress& d, const wchar_t* name) {
    std::vector<intptr_t> data;
    auto* list = List(d, name);
    for (int i = 0; list && i < list->GetCount(); ++i) data.push_back(list->GetListBox()->GetItemData(i));
    return data;
  }
  // Chooses the item whose data is `data`.
  static void Choose(SDlgFileCompress& d, const wchar_t* name, intptr_t data) {
    auto* list = List(d, name);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->GetCount(); ++i) {
      if (list->GetListBox()->GetItemData(i) == data) {
        list->SetCurSel(i);
        return;
      }
    }
    ADD_FAILURE() << "no item " << data << " in " << tw::WideToUtf8Lossy(name);
  }
  // Enabled and Shown also check the control's parents, via the true argument.
  static bool Enabled(SDlgFileCompress& d, const wchar_t* name) { return !d.FindChildByName(name)->IsDisabled(true); }
  static bool Shown(SDlgFileCompress& d, const wchar_t* name) { return d.FindChildByName(name)->IsVisible(true); }
  static bool SwitchOn(SDlgFileCompress& d) {
    return d.FindChildByName2<tw::ui::SWitchControl>(L"switch_password")->GetState();
  }
  static std::vector<std::wstring> ToastLines() { return SDlgToastOwn::Instance().GetLines(); }

  tw::testing::UserFolders folders;
  tw::testing::TempFolder work;
  std::unique_ptr<tw::ui::UiApp> app_;
  std::shared_ptr<tw::ui::ScriptedFilePicker> picker_;
  std::shared_ptr<RecordingPrompt> prompt_ = std::make_shared<RecordingPrompt>();
  tw::HWND main_ = nullptr;
  std::unique_ptr<FileCompressParam> record;
  std::unique_ptr<std::vector<std::wstring>> sent;
  int starts = 0;
  int restores = 0;
};

TEST_F(CompressDialog, FormatListFollowsTheSources) {
  Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
    // One file: all seven formats, three methods, ten split entries, and KB as the default unit.
    EXPECT_EQ(Data(d, L"cbbx_compress_format"), (std::vector<intptr_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(List(d, L"cbbx_compress_format")->GetLBText(3), L"gz");
    EXPECT_EQ(Data(d, L"cbbx_compress_method"), (std::vector<intptr_t>{0, 1, 2}));
    EXPECT_EQ(Data(d, L"cbbx_compress_part").size(), 10u);
    EXPECT_EQ(List(d, L"cbbx_compress_unit")->GetLBText(List(d, L"cbbx_compress_unit")->GetCurSel()), L"KB");
    return 42;
  });
  // A folder, or more than one file, leaves only zip, 7z, tar and wim.
  for (const auto& files : {std::vector<std::wstring>{W("in/dir")}, std::vector<std::wstring>{W("in/a.txt"), W("in/b.txt")}}) {
    Run(files, [&](SDlgFileCompress& d) -> std::optional<int> {
      EXPECT_EQ(Data(d, L"cbbx_compress_format"), (std::vector<intptr_t>{0, 1, 2, 6}));
      return 42;
    });
  }
}

// Per format: encrypted names only for 7z, a password only for zip and 7z,
// one method for tar and wim.
TEST_F(CompressDialog, WhatEachFormatAllows) {
  // names: whether encrypt_file_name is enabled. password: whether the switch turns on. methods:
  // the method count.
  struct Case {
    int format;
    bool names;
    bool password;
    std::size_t methods;
  };
  const Case cases[] = {{0, false, true, 3}, {1, true, true, 3},  {2, false, false, 1}, {3, false, false, 3},
                        {4, false, false, 3}, {5, false, false, 3}, {6, false, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
      // The custom options area stays hidden until the custom preset (value 2) is chosen.
      EXPECT_FALSE(Shown(d, L"compress_opt_auto"));
      Click(d, L"rd_param_custom");
      EXPECT_EQ(d.Preset(), 2);
      EXPECT_TRUE(Shown(d, L"compress_opt_auto"));
      Choose(d, L"cbbx_compress_format", c.format);
      EXPECT_EQ(Enabled(d, L"encrypt_file_name"), c.names);
      EXPECT_EQ(Data(d, L"cbbx_compress_method").size(), c.methods);
      Click(d, L"switch_password");
      EXPECT_EQ(SwitchOn(d), c.password);
      EXPECT_EQ(Shown(d, L"file_password_handle"), c.password);
      // Formats without passwords refuse the switch with a toast and keep it off.
      if (!c.password) {
        EXPECT_EQ(ToastLines(), std::vector<std::wstring>{L"仅支持加密7Z，ZIP格式的压缩包"});
      } else {
        // A format without passwords switches an open password area off.
        Choose(d, L"cbbx_compress_format", 5);
        EXPECT_FALSE(SwitchOn(d));
        EXPECT_FALSE(Shown(d, L"file_password_handle"));
      }
      return 42;
    });
  }
}

// With method 2 chosen, tar cuts the list to method 0 and selects it. Wim keeps that single entry.
// Zip brings back all three methods and selects 2 again.
TEST_F(CompressDialog, TarCutsTheMethodsAndZipBringsBackTheChosenOne) {
  Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
    Click(d, L"rd_param_custom");
    Choose(d, L"cbbx_compress_method", 2);
    Choose(d, L"cbbx_compress_format", 2);
    EXPECT_EQ(Data(d, L"cbbx_compress_method"), std::vector<intptr_t>{0});
    EXPECT_EQ(List(d, L"cbbx_compress_method")->GetCurSel(), 0);
    Choose(d, L"cbbx_compress_format", 6);  // wim after tar: still cut once
    EXPECT_EQ(Data(d, L"cbbx_compress_method"), std::vector<intptr_t>{0});
    Choose(d, L"cbbx_compress_format", 0);
    EXPECT_EQ(Data(d, L"cbbx_compress_method"), (std::vector<intptr_t>{0, 1, 2}));
    EXPECT_EQ(List(d, L"cbbx_compress_method")->GetCurSel(), 2);
    return 42;
  });
}

// The size edit and unit list appear only for split entry 1, the custom value. Entry 8 hides them
// again and gives 4702989189 bytes.
TEST_F(CompressDialog, SplitValueRowAndFilter) {
  Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
    Click(d, L"rd_param_custom");
    EXPECT_FALSE(Shown(d, L"value_partunit"));
    Choose(d, L"cbbx_compress_part", 1);
    EXPECT_TRUE(Shown(d, L"value_partunit"));
    EXPECT_TRUE(Shown(d, L"cbbx_compress_unit"));
    auto* edit = d.FindChildByName(L"value_partunit");
    Type(d, L"value_partunit", L"1");
    EXPECT_EQ(edit->GetWindowText(), L"1");
    Type(d, L"value_partunit", L"a2");  // the edit takes digits only
    EXPECT_EQ(edit->GetWindowText(), L"12");
    // Text set directly, as from a paste, is filtered like FilterSplitValue: "12.5" keeps "12",
    // and "0" becomes empty.
    edit->SetWindowText(L"12.5");  // as a paste brings it
    EXPECT_EQ(edit->GetWindowText(), L"12");
    edit->SetWindowText(L"0");
    EXPECT_EQ(edit->GetWindowText(), L"");
    Choose(d, L"cbbx_compress_part", 8);
    EXPECT_FALSE(Shown(d, L"value_partunit"));
    EXPECT_EQ(d.GetVolumeSize(), 4702989189);
    return 42;
  });
}

// The record each set of choices sends, and the list that goes with it.
TEST_F(CompressDialog, RecordsOfTheChoices) {
  // A setup step plus the record fields it should produce. A volume of -1 means no split.
  struct Case {
    const char* what;
    std::function<void(SDlgFileCompress&)> choose;
    int preset, format, method;
    std::int64_t volume;
    bool passwordSet, names, deleteSources, perItem, shutdown;
  };
  // Custom preset with a format, and a method and split choice when given.
  auto custom = [](SDlgFileCompress& d, int format, int method = -1, int split = -1) {
    Click(d, L"rd_param_custom");
    Choose(d, L"cbbx_compress_format", format);
    if (method >= 0) Choose(d, L"cbbx_compress_method", method);
    if (split >= 0) Choose(d, L"cbbx_compress_part", split);
  };
  auto password = [](SDlgFileCompress& d) {
    Click(d, L"switch_password");
    Type(d, L"add_password", L"pw");
    Type(d, L"add_password_again", L"pw");
  };
  // The fast and smallest presets send format 0, method 0 and no split, whatever the custom lists
  // hold. The names box is sent only while it is enabled, so zip drops a tick given under 7z.
  const Case cases[] = {
      {"untouched fast preset", [](SDlgFileCompress&) {}, 0, 0, 0, -1, false, false, false, false, false},
      {"fast preset ignores the custom lists",
       [&](SDlgFileCompress& d) {
         custom(d, 1, 2, 4);
         Click(d, L"rd_param_fastspeed");
       },
       0, 0, 0, -1, false, false, false, false, false},
      {"fast preset keeps a ticked names box",
       [&](SDlgFileCompress& d) {
         password(d);
         Click(d, L"encrypt_file_name");
       },
       0, 0, 0, -1, true, true, false, false, false},
      {"smallest preset with options",
       [](SDlgFileCompress& d) {
         Click(d, L"rd_param_minisize");
         Click(d, L"check_done_deletefile");
         Click(d, L"check_done_singlefile");
         Click(d, L"check_done_shutdown");
       },
       1, 0, 0, -1, false, false, true, true, true},
      {"custom 7z maximum 4.38GB with names",
       [&](SDlgFileCompress& d) {
         custom(d, 1, 2, 8);
         password(d);
         Click(d, L"encrypt_file_name");
       },
       2, 1, 2, 4702989189, true, true, false, false, false},
      {"custom zip: a ticked but disabled names box sends no names",
       [&](SDlgFileCompress& d) {
         custom(d, 1);
         password(d);
         Click(d, L"encrypt_file_name");
         Choose(d, L"cbbx_compress_format", 0);
       },
       2, 0, 0, -1, true, false, false, false, false},
      {"custom xz fastest, custom 5 GB",
       [&](SDlgFileCompress& d) {
         // Split entry 1, text "5" and unit 3 give 5 × 1073741824 = 5368709120 bytes.
         custom(d, 5, 1, 1);
         Type(d, L"value_partunit", L"5");
         Choose(d, L"cbbx_compress_unit", 3);
       },
       2, 5, 1, 5368709120, false, false, false, false, false},
      {"custom tar", [&](SDlgFileCompress& d) { custom(d, 2); },
       2, 2, 0, -1, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record.reset();
    // The compress click ends the dialog, so act answers nullopt and the code comes from the
    // dialog.
    const int code = Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
      c.choose(d);
      Click(d, L"btn_file_compress");
      return std::nullopt;
    });
    EXPECT_EQ(code, SDlgFileCompress::kStarted);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->preset, c.preset);
    EXPECT_EQ(record->format, c.format);
    EXPECT_EQ(record->method, c.method);
    EXPECT_EQ(record->volumeSize, c.volume);
    EXPECT_EQ(record->passwordSet, c.passwordSet);
    EXPECT_EQ(record->password, c.passwordSet ? L"pw" : L"");
    EXPECT_EQ(record->encryptNames, c.names);
    EXPECT_EQ(record->deleteSources, c.deleteSources);
    EXPECT_EQ(record->archivePerItem, c.perItem);
    EXPECT_EQ(record->shutdownWhenDone, c.shutdown);
    // The default folder choice is the sources' folder, so the record has no custom folder and an
    // empty path.
    EXPECT_FALSE(record->customFolder);
    EXPECT_TRUE(record->folder.empty());
    EXPECT_FALSE(record->exitWhenDone);
    EXPECT_EQ(record->mode, 0);
    EXPECT_EQ(*sent, std::vector<std::wstring>{W("in/a.txt")});
  }
  // A started compress never asks for the main window back.
  EXPECT_EQ(restores, 0);
}

// Each failed check leaves the dialog open. act returns 42 itself, and no record is sent.
TEST_F(CompressDialog, ChecksThatKeepTheDialogOpen) {
  // Password on with both edits empty.
  int code = Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
    Click(d, L"switch_password");
    Click(d, L"btn_file_compress");
    EXPECT_EQ(ToastLines(), std::vector<std::wstring>{L"请输入密码"});
    // Different texts: the red line until a password edit changes.
    Type(d, L"add_password", L"one");
    Type(d, L"add_password_again", L"two");
    Click(d, L"btn_file_compress");
    EXPECT_TRUE(Shown(d, L"password_again_error"));
    Type(d, L"add_password_again", L"x");
    EXPECT_FALSE(Shown(d, L"password_again_error"));
    // One empty edit differs too.
    d.FindChildByName(L"add_password_again")->SetWindowText(L"");
    Click(d, L"btn_file_compress");
    EXPECT_TRUE(Shown(d, L"password_again_error"));
    // Custom volumes below 64 KB, the empty value included.
    Click(d, L"switch_password");
    Click(d, L"rd_param_custom");
    Choose(d, L"cbbx_compress_part", 1);
    Click(d, L"btn_file_compress");
    EXPECT_EQ(ToastLines(), std::vector<std::wstring>{L"分卷大小不能小于64KB"});
    Type(d, L"value_partunit", L"63");
    Click(d, L"btn_file_compress");
    return 42;
  });
  EXPECT_EQ(code, 42);
  EXPECT_EQ(starts, 0);
  // The eye buttons show and hide both passwords.
  Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
    Click(d, L"switch_password");
    Type(d, L"add_password", L"pw");
    auto* edit = d.FindChildByName2<tw::ui::SEdit>(L"add_password");
    EXPECT_EQ(edit->GetShownText(), L"\u25CF\u25CF");
    Click(d, L"btn_view_password2");
    EXPECT_TRUE(d.PasswordShown());
    EXPECT_EQ(edit->GetShownText(), L"pw");
    Click(d, L"btn_view_password1");
    EXPECT_EQ(edit->GetShownText(), L"\u25CF\u25CF");
    return 42;
  });
}

// The picker answers once with out/. The choice is saved to the compress slot (Load(0)) even
// though the dialog stays open after the password check fails. The extract slot (Load(1)) stays
// unset.
TEST_F(CompressDialog, TheFolderIsRememberedForTheNextDialogOnly) {
  fs::create_directories(work / "out");
  picker_->AddAnswer(std::vector<std::string>{work / "out/"});
  Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
    // "Source folder": the box shows the files' folder, where the archive goes.
    EXPECT_EQ(d.ShownFolder(), W("in"));
    EXPECT_EQ(d.FindChildByName(L"edit_filecompress_dir")->GetWindowText(), W("in"));
    EXPECT_FALSE(Enabled(d, L"btn_filecompress_sel"));
    Click(d, L"rd_path_auto");
    // The custom folder is the desktop until one was chosen once.
    EXPECT_EQ(d.ShownFolder(), tw::Utf8ToWideLossy(folders.Root() / "Desktop"));
    EXPECT_TRUE(Enabled(d, L"btn_filecompress_sel"));
    Click(d, L"btn_filecompress_sel");
    EXPECT_EQ(d.FindChildByName(L"edit_filecompress_dir")->GetWindowText(), W("out"));
    // The password check fails, but the folder choice is saved already.
    Click(d, L"switch_password");
    Click(d, L"btn_file_compress");
    return 42;
  });
  ASSERT_EQ(picker_->requests.size(), 1u);
  EXPECT_TRUE(picker_->requests[0].folders);
  ZipOutParam compress, extract;
  compress.Load(0);
  extract.Load(1);
  EXPECT_EQ(compress.outputDirType, 1);
  EXPECT_EQ(compress.outputDir, W("out"));
  EXPECT_EQ(extract.outputDirType, 0);
  EXPECT_TRUE(extract.outputDir.empty());

  // With doneCreatDir on, each shown folder gains a TollwickZip subfolder, for the sources' folder
  // and the stored one alike.
  GlobalSetting::Instance().doneCreatDir = true;
  Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
    // The radios start at the sources' folder whatever was stored.
    EXPECT_TRUE(d.FindChildByName(L"rd_path_original")->IsChecked());
    EXPECT_EQ(d.ShownFolder(), W("in/TollwickZip"));
    Click(d, L"rd_path_auto");
    EXPECT_EQ(d.ShownFolder(), W("out/TollwickZip"));
    Click(d, L"rd_path_original");
    EXPECT_EQ(d.ShownFolder(), W("in/TollwickZip"));
    Click(d, L"rd_path_auto");
    Click(d, L"btn_file_compress");
    return std::nullopt;
  });
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->customFolder);
  EXPECT_EQ(record->folder, W("out"));
}

// A stored relative path is treated as no choice: the desktop is both shown and sent.
TEST_F(CompressDialog, AStoredFolderThatIsNotAbsoluteCountsAsNone) {
  ZipOutParam saved;
  saved.Load(0);
  saved.outputDirType = 1;
  saved.outputDir = L"relative/out";
  saved.Save();
  Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
    Click(d, L"rd_path_auto");
    EXPECT_EQ(d.ShownFolder(), tw::Utf8ToWideLossy(folders.Root() / "Desktop"));
    Click(d, L"btn_file_compress");
    return std::nullopt;
  });
  ASSERT_TRUE(record);
  EXPECT_EQ(record->folder, tw::Utf8ToWideLossy(folders.Root() / "Desktop"));
}

// A plain file named blocker sits where the folder's parent should be. The dialog ends with
// kNotWritable, asks for the main window back, shows one tip without a cancel button, starts no
// job, and creates nothing.
TEST_F(CompressDialog, AFolderThatCannotTakeFilesClosesTheDialogWithATip) {
  std::ofstream(work / "blocker") << "a file where a folder should be";
  ZipOutParam saved;
  saved.Load(0);
  saved.outputDirType = 1;
  saved.outputDir = W("blocker/out");
  saved.Save();
  const int code = Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
    Click(d, L"rd_path_auto");
    Click(d, L"btn_file_compress");
    return std::nullopt;
  });
  EXPECT_EQ(code, SDlgFileCompress::kNotWritable);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(restores, 1);
  ASSERT_EQ(prompt_->tips.size(), 1u);
  EXPECT_EQ(prompt_->tips[0].lines, std::vector<std::wstring>{L"输出目录访问权限不足，请尝试以管理员身份运行程序进行操作!"});
  EXPECT_TRUE(prompt_->tips[0].cancelText.empty());
  EXPECT_FALSE(fs::exists(work / "blocker/out"));
}

// Close ends the dialog with code 8. The restore request is posted, so messages are pumped before
// counting.
TEST_F(CompressDialog, CloseAsksTheMainWindowBackAndSendsNothing) {
  const int code = Run({W("in/a.txt")}, [&](SDlgFileCompress& d) -> std::optional<int> {
    Click(d, L"btn_close");
    return std::nullopt;
  });
  EXPECT_EQ(code, 8);
  tw::PumpPendingMessages();
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(starts, 0);
}

// LoadFiles drops paths longer than 200 UTF-16 units. ok is 1 + 199 = 200 units. tooLong is 1 +
// 199 + 2 = 202, since the emoji is a surrogate pair. The rejected list holds the name without its
// leading slash, and processedCount counts all three paths.
TEST_F(CompressDialog, LoadingTakesPathsUpTo200Units) {
  SDlgFileCompress dialog({}, nullptr);
  const std::wstring ok = L"/" + std::wstring(199, L'a');
  const std::wstring tooLong = L"/" + std::wstring(199, L'b') + L"\U0001F600";  // 202 UTF-16 units
  dialog.LoadFiles({ok, tooLong, W("in/a.txt")});
  EXPECT_EQ(dialog.Files(), (std::vector<std::wstring>{ok, W("in/a.txt")}));
  EXPECT_EQ(dialog.rejectedFiles, std::vector<std::wstring>{std::wstring(199, L'b') + L"\U0001F600"});
  EXPECT_EQ(dialog.processedCount.load(), 3);
}

// The dialog's record through the job: the archive on disk as chosen.
TEST_F(CompressDialog, TheJobWritesWhatTheDialogChose) {
  // An archive named a.7z already exists, so the job must pick a free name, here a_1.7z.
  std::ofstream(work / "in/a.7z") << "an archive of that name exists already";
  Run({W("in/a.txt"), W("in/dir")}, [&](SDlgFileCompress& d) -> std::optional<int> {
    Click(d, L"rd_param_custom");
    Choose(d, L"cbbx_compress_format", 1);
    Choose(d, L"cbbx_compress_method", 2);
    Click(d, L"switch_password");
    Type(d, L"add_password", L"secret");
    Type(d, L"add_password_again", L"secret");
    Click(d, L"encrypt_file_name");
    Click(d, L"btn_file_compress");
    return std::nullopt;
  });
  ASSERT_TRUE(record && sent);
  // Runs the real compress job on the sent list and record, and waits for it to finish.
  auto ui = std::make_shared<FakeJobUi>();
  FileCompressAction job(ui);
  job.Start(*sent, *record);
  job.Wait();
  EXPECT_FALSE(job.HadError());
  // The existing archive is kept; the new one takes a free name.
  EXPECT_EQ(tw::testing::ReadFile(work / "in/a.7z"), "an archive of that name exists already");
  ASSERT_TRUE(fs::exists(work / "in/a_1.7z"));
  // Encrypted names: nothing lists without the password.
  EXPECT_THROW(tw::sevenzip::ArchiveReader(W("in/a_1.7z"), tw::sevenzip::Formats::Auto), tw::sevenzip::ArchiveError);
  tw::sevenzip::ArchiveReader reader(W("in/a_1.7z"), tw::sevenzip::Formats::Auto, L"secret");
  EXPECT_EQ(reader.Format().Name(), L"SevenZip");
  EXPECT_EQ(tw::testing::ReadFile(work / "in/a_1.7z").substr(0, 6), std::string("7z\xBC\xAF\x27\x1C", 6));
  std::vector<std::wstring> names;
  // Folder entries are skipped and the names sorted, so the check depends neither on directory
  // items nor on the order inside the archive.
  for (const auto& item : reader.Items()) {
    if (!item.isDir) names.push_back(item.path);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"a.txt", L"dir/sub/c.txt"}));
}

}  // namespace
