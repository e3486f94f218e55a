/*
 * Turns the picture library's failure into the app's failure cause and then into the text shown
 * for it. kNone, kStopped and kFailed all fall through to the generic Failed cause, and so does
 * any value the switch does not name.
 */
#include "app/modules/imagegif/PictureCause.h"

namespace tw::modules::imagegif {

using tw::core::FailCause;
using tw::image::PictureFailure;

FailCause PictureCause(PictureFailure failure) {
  switch (failure) {
    case PictureFailure::kUnreadable: return FailCause::Unreadable;
    case PictureFailure::kDamaged: return FailCause::Damaged;
    case PictureFailure::kTooLarge: return FailCause::TooLarge;
    case PictureFailure::kNoRoom: return FailCause::NoRoom;
    case PictureFailure::kFile: return FailCause::FileAccess;
    case PictureFailure::kNotSmaller: return FailCause::NotSmaller;
    case PictureFailure::kNone:
    case PictureFailure::kStopped:
    case PictureFailure::kFailed: break;
  }
  return FailCause::Failed;
}

// The words come from the shared cause text, so a picture failure reads the same as any other
// failure of its kind.
std::wstring PictureFailureWords(PictureFailure failure) { return core::FailCauseText(PictureCause(failure)); }

}  // namespace tw::modules::imagegif
