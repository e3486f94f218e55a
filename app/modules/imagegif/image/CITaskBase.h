#pragma once
// Base of the image tasks: the item list they work on, the window they
// report to, and the information read both kinds of task use.
#include <string>

#include "app/core/tasks/ITask.h"
#include "platform/image/PictureFailure.h"

namespace tw::modules::imagegif {

class CiImgItemList;
struct CiImgItem;

class ImageTaskWindow;

class CITaskBase : public core::ITask {
 public:
  CITaskBase(CiImgItemList* list, const ImageTaskWindow* window) : list_(list), window_(window) {}

  // Reads the picture's information into `item` and into its listed row.
  // On failure the error text holds the library's reason and the row leaves
  // the list.
  bool ReadImageInfo(CiImgItem& item);
  const std::wstring& GetErrorText() const { return errorText_; }
  // The picture library's cause of the last failed read.
  tw::image::PictureFailure GetFailure() const { return failure_; }

 protected:
  CiImgItemList* list_;
  const ImageTaskWindow* window_;
  std::wstring errorText_;
  tw::image::PictureFailure failure_ = tw::image::PictureFailure::kNone;
};

}  // namespace tw::modules::imagegif
