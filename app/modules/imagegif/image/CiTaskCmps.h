#pragma once
// Compresses one listed picture into its output folder on a worker. Reports
// UM_IMG_FILE_STARTED when it starts writing and exactly one
// UM_IMG_FILE_DONE, from Run or from Cancel, whichever decides first. A
// cancelled or failed run leaves no output file behind.
#include <atomic>
#include <string>

#include "app/modules/imagegif/CiCmpsParam.h"
#include "app/modules/imagegif/image/CITaskBase.h"
#include "app/modules/imagegif/image/CiZipProgress.h"

namespace tw::modules::imagegif {

struct CiTaskNotify;

class CiTaskCmps : public CITaskBase {
 public:
  // Copies the settings: a later change does not reach a queued task.
  CiTaskCmps(CiImgItemList* list, const ImageTaskWindow* window, const CiCmpsParam& settings, std::wstring key)
      : CITaskBase(list, window), settings_(settings), key_(std::move(key)) {}

  bool Run() override;
  bool Cancel() override;

  // The folder the output goes into: the source's own or the settings'
  // (the desktop when empty), with the "TollwickZip" subfolder when the
  // global option asks for it; ends with a separator.
  static std::wstring OutputFolder(const CiCmpsParam& settings, const std::wstring& source);

 private:
  // Sends the final record unless one was sent already.
  void ReportDone(CiTaskNotify& record);
  // The cancelled record; removes `output` when set.
  void ReportCancelled(const std::wstring& output);

  std::atomic<bool> started_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> reported_{false};  // the one UM_IMG_FILE_DONE went out
  CiZipProgress progress_;
  CiCmpsParam settings_;
  std::wstring key_;
};

}  // namespace tw::modules::imagegif
