#pragma once
// The compress dialog: preset, format, method, split size, output folder,
// after-work options and a password for a list of files and folders. Its
// start button turns the choices into a FileCompressParam and sends record
// and list to the main window (UM_START_COMPRESS), which owns both from then
// on; the job is not the dialog's business. The output folder choice is
// remembered in the archive settings file. Run modally by its opener, which
// deletes it afterwards (it is never in the main window's registry of jobs,
// so it has no release handle); files arrive in the constructor or through
// the loading dialog (LoadFiles).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/archive/ZipOutParam.h"
#include "app/ui/pages/ILoadingFilePart.h"
#include "app/ui/windows/SDlgBase.h"

namespace tw::ui {
class SComboBoxEx;
class SWitchControl;
}  // namespace tw::ui

namespace tw::archive {

class SDlgFileCompress : public ui::SDlgBase, public ui::ILoadingFilePart {
 public:
  // End codes of the run besides the base's: the record went to the main window.
  static constexpr int kStarted = 1;
  // The folder was not writable: the dialog closed and nothing was sent.
  static constexpr int kNotWritable = 3;

  SDlgFileCompress(std::vector<std::wstring> files, tw::HWND main);
  ~SDlgFileCompress() override;

  // ILoadingFilePart: paths whose form stays below 201 UTF-16 units join the list.
  void LoadFiles(std::vector<std::wstring> files) override;

  void OnEvent(tw::ui::EventArgs& evt) override;

  const std::vector<std::wstring>& Files() const { return *files_; }
  // Bytes per volume of the split choice (-1: one piece).
  std::int64_t GetVolumeSize() const;
  const std::wstring& ShownFolder() const { return shownFolder_; }
  int Preset() const { return preset_; }
  bool PasswordShown() const { return passwordShown_; }

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  void Init();
  void SetOutputFolder(std::wstring path);
  void ShowOutputFolder();
  void OnPresetRadio(const std::wstring& name);
  void OnOutputRadio(const std::wstring& name);
  void OnFormatChanged();
  void OnMethodChanged();
  void OnSplitChanged();
  void OnSplitValueChanged();
  void OnPasswordSwitch(bool on);
  void ShowPasswordPanel();
  void TogglePasswordView();
  void PickFolder();
  void OpenShownFolder();
  void OnStart();
  void CloseDialog();
  int CurrentFormat() const;
  std::wstring Text(const wchar_t* name) const;
  bool Checked(const wchar_t* name) const;
  void Show(const wchar_t* name, bool visible);
  void Enable(const wchar_t* name, bool enabled);

  tw::HWND main_;
  tw::ui::SComboBoxEx* formatList_ = nullptr;
  tw::ui::SComboBoxEx* methodList_ = nullptr;
  tw::ui::SComboBoxEx* splitList_ = nullptr;
  tw::ui::SComboBoxEx* unitList_ = nullptr;
  tw::ui::SWitchControl* passwordSwitch_ = nullptr;
  bool initialised_ = false;
  std::map<int, std::wstring> methods_;
  std::map<int, std::wstring> units_;
  // Handed to the main window with the record.
  std::unique_ptr<std::vector<std::wstring>> files_;
  bool passwordShown_ = false;
  int preset_ = 0;  // 0 fast, 1 smallest, 2 custom
  bool customFolder_ = false;
  std::wstring folder_;
  std::wstring shownFolder_;
  ZipOutParam zipOut_;
  bool methodsCut_ = false;
  int keptMethod_ = 0;
};

}  // namespace tw::archive
