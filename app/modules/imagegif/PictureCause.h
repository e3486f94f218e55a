#pragma once
// What a row says when a picture failed: the picture library's cause, said
// with the one text of its kind, in the page's language.
#include <string>

#include "app/core/text/FailCause.h"
#include "platform/image/PictureFailure.h"

namespace tw::modules::imagegif {

core::FailCause PictureCause(tw::image::PictureFailure failure);
// The cause's text in the current language.
std::wstring PictureFailureWords(tw::image::PictureFailure failure);

}  // namespace tw::modules::imagegif
