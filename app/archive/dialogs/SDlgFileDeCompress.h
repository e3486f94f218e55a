#pragma once
// The extract dialog (mode 0) and the archive preview window (mode 4). The
// dialog chooses the output folder and options for one or more archives and,
// for a single archive, previews its contents; the preview window shows one
// archive's contents. Either way, starting hands a FileUnCompressParam and
// the archive list to the main window (UM_START_EXTRACT); a selection in the
// list extracts just those entries (folders with everything below them).
//
// The listing runs on ArchiveListing's worker, which reports only by posts
// that carry its generation (UM_ARCHIVE_LISTED, UM_ASK_ARCHIVE_PASSWORD), so
// the UI thread never waits for it except in the join, and the join never
// waits long: a close cancels the listing first (the reader and the tree
// builder stop at their next step, a pending password request ends).
//
// The window is modeless and owned by the main window's registry of archive
// windows: closing or starting posts UM_RELEASE_WINDOW_HANDLE, and the main
// window then calls Close (destroys the window) and deletes the object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/archive/IWindowHandle.h"
#include "app/archive/ZipOutParam.h"
#include "app/archive/dialogs/ArchiveListing.h"
#include "app/ui/windows/SDlgBaseWnd.h"

namespace tw::ui {
class SMCListViewEx;
}  // namespace tw::ui

namespace tw::archive {

class CZipAdpter;
}

namespace tw::archive {

class SDlgFileDeCompress : public ui::SDlgBaseWnd, public IWindowHandle {
 public:
  static constexpr int kModeDialog = 0;
  static constexpr int kModePreview = 4;
  // Asks for the password of an archive while it is listed (UI thread);
  // empty = cancelled. Without one the password dialog asks.
  using PasswordAsker = std::function<std::wstring(const std::wstring& archive)>;

  // `main`: where UM_START_EXTRACT, UM_RELEASE_WINDOW_HANDLE and
  // UM_RESTORE_MAIN_WINDOW go. Loads the remembered output folder.
  SDlgFileDeCompress(std::vector<std::wstring> archives, tw::HWND main, int mode, bool closeAfterStart,
                     bool launchedFromShell);
  // Cancels and joins the listing.
  ~SDlgFileDeCompress() override;

  // Creates, initialises and shows the window; false when the layout fails.
  bool Open();
  // IWindowHandle: the main window releases the dialog.
  void Close() override;
  // Lists the first archive on the worker (again); the preview window
  // starts with it.
  void StartListing();
  static void SetPasswordAsker(PasswordAsker asker);

  void OnEvent(tw::ui::EventArgs& evt) override;

  int Mode() const { return mode_; }
  int View() const { return view_; }
  bool IsListing() const { return listing_active_; }
  bool IsClosing() const { return closing_; }
  CZipAdpter* Adapter() const { return adapter_.get(); }
  // The list of the current mode.
  tw::ui::SMCListViewEx* List() const;
  const std::wstring& Folder() const { return folder_; }
  bool IsCustomFolder() const { return customFolder_; }
  // The folder a double-click on the row opens (files open none).
  void OpenRow(int row);

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  void Init();
  // Element and row rectangles for tests that click with real input.
  void ReportLayout();
  void ShowView(int view);
  void TogglePreview();
  void ShowLoading(bool shown);
  void OnArchiveListed(std::uint64_t generation, bool listed);
  void OnAskPassword(std::uint64_t generation);
  void OnStart();
  void PickFolder();
  void OpenShownFolder();
  void SetOutputFolder(const std::wstring& folder);
  void SetCustomFolder(bool custom);
  // The folder the output goes into (before the optional subfolder).
  std::wstring OutputParent() const;
  void ShowOutputFolder();
  void CloseByUser();
  void Release();
  void ShowEntries(std::vector<ArchiveEntry*> rows);
  std::vector<std::uint32_t> SelectedItems();
  bool IsChecked(const wchar_t* name) const;

  std::vector<std::wstring> archives_;
  tw::HWND main_;
  int mode_;
  bool closeAfterStart_;
  bool launchedFromShell_;
  int view_ = 0;
  bool previewOpen_ = false;
  bool customFolder_ = false;
  bool closing_ = false;
  bool released_ = false;
  bool listing_active_ = false;
  std::wstring folder_;       // the chosen folder
  std::wstring shownFolder_;  // what the edit shows
  ZipOutParam zipOut_;
  ArchiveListing listing_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<CZipAdpter> adapter_;
  std::wstring listPassword_;
  const tw::sevenzip::InFormat* listFormat_ = nullptr;  // of the archive being listed
};

}  // namespace tw::archive
