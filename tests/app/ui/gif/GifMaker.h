#pragma once
// Writes small GIFs for the tests with giflib: frames of one colour each
// (optionally only a rectangle of the screen), with their delays, disposal,
// transparency and a loop count.
#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace twtest {

struct GifFrameSpec {
  std::uint8_t r = 0, g = 0, b = 0;
  int delay = 0;  // hundredths of a second
  int disposal = DISPOSE_DO_NOT;
  int left = 0, top = 0, width = 0, height = 0;  // 0 width: the whole screen
  bool transparentHole = false;  // the frame's centre pixel is transparent
};

inline int AppendToString(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  return length;
}

// An empty string when giflib refused something.
inline std::string MakeGif(int width, int height, const std::vector<GifFrameSpec>& frames, int loopCount = 0) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendToString, &error);
  if (!gif) return {};
  EGifSetGifVersion(gif, true);
  GifColorType colors[4] = {{0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}};
  bool ok = true;
  ColorMapObject* globalMap = GifMakeMapObject(4, colors);
  ok = EGifPutScreenDesc(gif, width, height, 2, 0, globalMap) == GIF_OK;
  GifFreeMapObject(globalMap);
  if (ok) {
    unsigned char loop[3] = {1, static_cast<unsigned char>(loopCount & 0xFF), static_cast<unsigned char>(loopCount >> 8)};
    ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  for (const auto& f : frames) {
    if (!ok) break;
    GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transparentHole ? 1 : NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    size_t len = EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) == GIF_OK;
    int w = f.width ? f.width : width, h = f.height ? f.height : height;
    GifColorType local[4] = {{f.r, f.g, f.b}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, local);
    ok = ok && EGifPutImageDesc(gif, f.left, f.top, w, h, false, map) == GIF_OK;
    GifFreeMapObject(map);
    std::vector<GifPixelType> row(static_cast<size_t>(w));
    for (int y = 0; ok && y < h; ++y) {
      for (int x = 0; x < w; ++x) row[static_cast<size_t>(x)] = f.transparentHole && x == w / 2 && y == h / 2 ? 1 : 0;
      ok = EGifPutLine(gif, row.data(), w) == GIF_OK;
    }
  }
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok ? out : std::string();
}

}  // namespace twtest
