#pragma once
// Reads one listed picture's information on a worker and reports it with
// UM_IMG_INFO_LOADED; a picture that cannot be read leaves the list.
#include <string>

#include "app/modules/imagegif/image/CITaskBase.h"

namespace tw::modules::imagegif {

class CiTaskGetfileinfo : public CITaskBase {
 public:
  CiTaskGetfileinfo(CiImgItemList* list, const ImageTaskWindow* window, std::wstring path)
      : CITaskBase(list, window), path_(std::move(path)) {}

  bool Run() override { return ReadAndNotify(true); }
  bool Cancel() override { return false; }
  // False for an empty path, no list or a path that is not listed (nothing
  // sent then); else whether the read succeeded.
  bool ReadAndNotify(bool notify);

 private:
  std::wstring path_;
};

}  // namespace tw::modules::imagegif
