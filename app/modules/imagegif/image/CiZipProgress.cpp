/*
 * Forwards the library's progress to the item's row and answers whether the compression should
 * continue.
 */
#include "app/modules/imagegif/image/CiZipProgress.h"

#include "app/modules/imagegif/CiImgItemList.h"

namespace tw::modules::imagegif {

bool CiZipProgress::OnProgress(void*, int done, int total) {
  if (list_ == nullptr) return true;
  // A zero total gives 0.0; 3 done of 4 gives 0.75.
  list_->SetProgress(key_, total > 0 ? static_cast<double>(done) / total : 0.0);
  return continue_.load();
}

}  // namespace tw::modules::imagegif
