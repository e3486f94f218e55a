#pragma once
// GIFs for the GIF page's tests, written with giflib, and what a test reads
// back from an output: the screen descriptor and the frames.
#include <gif_lib.h>

#include <string>
#include <vector>

namespace twtest {

struct GifSample {
  int width = 16;
  int height = 16;
  int sizeBits = 7;   // global table of 2^(sizeBits+1) entries, all of them used
  int frames = 1;
  bool transparent = false;  // index 0 is transparent in every frame
};

inline int AppendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  return length;
}

// Every frame covers the screen with a diagonal of all table colours,
// shifted per frame, so frames differ and colours are all in use.
inline std::string MakeGifSample(const GifSample& s) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
  if (!gif) return {};
  EGifSetGifVersion(gif, true);
  const int count = 2 << s.sizeBits;
  std::vector<GifColorType> colors(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    colors[static_cast<size_t>(i)] = {static_cast<GifByteType>(i * 37), static_cast<GifByteType>(255 - i),
                                      static_cast<GifByteType>(i * 11)};
  ColorMapObject* map = GifMakeMapObject(count, colors.data());
  bool ok = map && EGifPutScreenDesc(gif, s.width, s.height, s.sizeBits + 1, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  if (ok && s.frames > 1) {
    unsigned char loop[3] = {1, 0, 0};
    ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  std::vector<GifPixelType> row(static_cast<size_t>(s.width));
  for (int f = 0; ok && f < s.frames; ++f) {
    GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 10, s.transparent ? 0 : NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    const size_t len = EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, s.width, s.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) row[static_cast<size_t>(x)] = static_cast<GifPixelType>((x + y * s.width + f * 3) % count);
      ok = EGifPutLine(gif, row.data(), s.width) == GIF_OK;
    }
  }
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok ? out : std::string();
}

struct GifFacts {
  bool readable = false;
  int width = 0, height = 0;
  int globalColors = 0;  // 0: no global table
  int frames = 0;
  bool anyTransparent = false;
};

inline GifFacts ReadGifFacts(const std::string& path) {
  GifFacts facts;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return facts;
  if (DGifSlurp(gif) == GIF_OK) {
    facts.readable = true;
    facts.width = gif->SWidth;
    facts.height = gif->SHeight;
    facts.globalColors = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    facts.frames = gif->ImageCount;
    for (int i = 0; i < gif->ImageCount; ++i) {
      GraphicsControlBlock gcb;
      if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK && gcb.TransparentColor != NO_TRANSPARENT_COLOR)
        facts.anyTransparent = true;
    }
  }
  DGifCloseFile(gif, &error);
  return facts;
}

}  // namespace twtest
