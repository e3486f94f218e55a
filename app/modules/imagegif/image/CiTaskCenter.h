#pragma once
// The image module's task pool: the picture list the tasks work on, the
// settings copied at each start, the accepted extensions and the window the
// tasks report to. At most max(1, hardware threads / 2) tasks run at once,
// leaving the rest of the machine to the user; the picture-memory budget
// keeps big pictures apart.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/tasks/CTaskManager.h"
#include "app/modules/imagegif/CiCmpsParam.h"
#include "app/modules/imagegif/CiImgItemList.h"
#include "app/modules/imagegif/image/ImageTaskWindow.h"

namespace tw::modules::imagegif {

class IImagePageView;

class CiTaskCenter : public core::CTaskManager {
 public:
  CiTaskCenter();
  // Joins the workers before the list they use goes away; the owner has
  // let them finish first (their reports are sent to the UI thread).
  ~CiTaskCenter() override;

  static int DefaultWorkerCount();

  CiImgItemList& List() { return list_; }
  CiCmpsParam& RunSettings() { return runSettings_; }
  ImageTaskWindow& ReportWindow() { return window_; }
  void SetPage(IImagePageView* page) { page_ = page; }

  // The lower-case extension after the last dot is a readable format.
  bool IsAcceptedFile(const std::wstring& path) const;
  // A listed path selects its row; an accepted one is listed and its
  // information read in the background.
  void AddFile(const std::wstring& path);
  // The file picker with the "All Support", "JPG" and "PNG" filters; true
  // when `paths` holds at least one path afterwards.
  bool ChooseFiles(tw::HWND owner, std::vector<std::wstring>& paths);
  // The folder picker; every file below the chosen folders is posted to the
  // main window with UM_OPEN_FILES. True when a folder was chosen.
  bool ChooseFolders(tw::HWND owner);
  // "*.jpg;*.png;..." of every readable extension, ascending.
  std::wstring AllSupportPatterns() const;

 private:
  CiCmpsParam runSettings_;
  CiImgItemList list_;
  std::set<std::wstring> readableExtensions_;
  ImageTaskWindow window_;
  IImagePageView* page_ = nullptr;
};

}  // namespace tw::modules::imagegif
