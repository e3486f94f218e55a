#pragma once
// An animated GIF read from memory: every frame's raster is decoded at once
// (bounded: a picture is refused when its screen or its frames are too
// large), and frames are composited into full pictures only when asked, one
// after the other, honouring each frame's disposal and transparency.
//
// Input is hostile: a truncated or damaged file is refused as a whole, except
// that a file cut off between two frames keeps the frames before the cut.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/paint/Image.h"

namespace tw::ui {

class CGifFrames {
 public:
  // Limits against hostile files.
  static constexpr int kMaxSide = 4096;
  static constexpr std::uint64_t kMaxRasterBytes = 256u << 20;
  static constexpr int kMaxFrames = 10000;

  // Null, with the reason in `error`, when the bytes are not a usable GIF.
  static std::shared_ptr<CGifFrames> Decode(std::string_view bytes, std::string* error = nullptr);

  int FrameCount() const { return static_cast<int>(frames_.size()); }
  // The delay written for a frame, in hundredths of a second.
  int Delay(int frame) const;
  // Repetitions the file asks for (0: forever), -1 when it says nothing.
  int LoopCount() const { return loopCount_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The picture shown while the frame is up (canvas size, premultiplied
  // ARGB32); null for an index out of range. Stepping to the next frame is
  // cheap; going back composites again from the first.
  tw::ui::ImagePtr Frame(int index);

  struct RawFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;  // width x height, top row first
    std::vector<std::uint32_t> palette;  // ARGB, opaque
    int transparent = -1;
    int disposal = 0;  // 0/1 keep, 2 clear to transparent, 3 restore previous
    int delay = 0;     // hundredths of a second
  };

 private:
  void DrawFrame(const RawFrame& f);
  void Dispose(const RawFrame& f);

  int width_ = 0;
  int height_ = 0;
  int loopCount_ = -1;
  std::vector<RawFrame> frames_;

  std::mutex mutex_;  // the composition state below; a skin may be drawn from a dialog's worker
  std::vector<std::uint32_t> canvas_;  // premultiplied ARGB
  std::vector<std::uint32_t> saved_;   // the canvas before the current frame was drawn
  int current_ = -1;
  tw::ui::ImagePtr currentImage_;
};

}  // namespace tw::ui
