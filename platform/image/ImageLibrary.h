#pragma once
// Entry points of the picture library: information reads and compression to
// JPEG, PNG and BMP over ImageMagick, behind a restrictive security policy.
// Files are read and written by the library itself and reach ImageMagick
// only as memory blobs, so no file name is ever interpreted by it.
#include "platform/image/IImgConvert.h"
#include "platform/image/IImgZip.h"
#include "platform/image/IMonitorProgress.h"
#include "platform/image/ImgInfo.h"
#include "platform/image/ImgZipParam.h"

namespace tw::image {

enum ImgZipKind { kImgZipPng = 1, kImgZipJpegBmp = 2 };

// Initialises once per process (later calls change nothing and return the
// first result): ImageMagick's own temporary files go to cacheDir. UTF-8
// paths; 0 on success.
int OnInitMagick(const char* programPath, const char* cacheDir);

IImgConvert* CrceateImgConvert();
void ReleaseImgConvert(IImgConvert* convert);

// kind 1 PNG, 2 JPEG and BMP; any other kind is null.
IImgZip* CreateImgZip(int kind);

}  // namespace tw::image
