/*
 * Reads the information of one listed picture into a copy of its item and, when asked, reports a
 * result of 0 or kImgTaskFailed together with the error text.
 */
#include "app/modules/imagegif/image/CiTaskGetfileinfo.h"

#include "app/core/ui/WindowMessages.h"
#include "app/modules/imagegif/CiImgItemList.h"
#include "app/modules/imagegif/image/CiTaskNotify.h"
#include "app/modules/imagegif/image/ImageTaskWindow.h"

using namespace tw::core;

namespace tw::modules::imagegif {

bool CiTaskGetfileinfo::ReadAndNotify(bool notify) {
  if (path_.empty() || list_ == nullptr || list_->IndexOf(path_) < 0) return false;
  CiImgItem item = list_->Get(path_);
  const bool ok = ReadImageInfo(item);
  if (notify && window_) {
    CiTaskNotify record{path_, {}, errorText_, 0, ok ? 0 : kImgTaskFailed};
    // The record lives on this frame; Send waits until the page has handled it, so the pointer
    // stays valid throughout.
    window_->Send(UM_IMG_INFO_LOADED, 0, reinterpret_cast<tw::LPARAM>(&record));
  }
  return ok;
}

}  // namespace tw::modules::imagegif
