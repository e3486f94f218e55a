/*
 * Decodes a GIF held in memory through giflib's read callback into per-frame index rasters,
 * palettes and graphic-control values, and composites them into pictures on demand. Decode walks
 * the record stream once. A graphic-control extension fills a pending frame that the next image
 * descriptor takes over, and a NETSCAPE2.0 or ANIMEXTS1.0 application block sets the loop count.
 * Frame replays frames onward from the current one, or from a cleared canvas when going back, and
 * applies each frame's disposal before the next is drawn. It then copies the canvas into a new
 * cairo surface, which is cached until another index is asked for.
 */
#include "app/ui/gif/CGifFrames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace tw::ui {

namespace {

struct MemoryReader {
  std::string_view bytes;
  size_t pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  // A negative count reads nothing, and a read past the end is cut short, which giflib sees as a
  // short read: with 10 bytes, pos 8 and count 4, only 2 bytes are copied. Because pos never
  // passes size, the subtraction cannot wrap.
  size_t n = std::min<size_t>(static_cast<size_t>(std::max(count, 0)), reader->bytes.size() - reader->pos);
  std::memcpy(out, reader->bytes.data() + reader->pos, n);
  reader->pos += n;
  return static_cast<int>(n);
}

struct GifCloser {
  // The deleter of the unique_ptr closes the giflib handle on every return path of Decode; the
  // close error is dropped.
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Every entry is made opaque: the colour (0x12, 0x34, 0x56) becomes 0xFF123456. A missing map
// gives an empty palette, so DrawFrame's palette-size check then skips every pixel of such a
// frame.
std::vector<std::uint32_t> Palette(const ColorMapObject* map) {
  std::vector<std::uint32_t> out;
  if (!map || !map->Colors) return out;
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    out.push_back(0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue);
  }
  return out;
}

// giflib answers null for codes it has no text for.
std::string ErrorText(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "error " + std::to_string(code);
}

// Writes the reason only when the caller passed somewhere to put it, and always answers false.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

std::shared_ptr<CGifFrames> CGifFrames::Decode(std::string_view bytes, std::string* error) {
  MemoryReader reader{bytes};
  int openError = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromMemory, &openError));
  if (!gif) {
    Fail(error, std::string("not a GIF: ") + ErrorText(openError));
    return nullptr;
  }
  auto out = std::shared_ptr<CGifFrames>(new CGifFrames());
  out->width_ = gif->SWidth;
  out->height_ = gif->SHeight;
  // The logical screen is the canvas that every frame is composited onto, so its size is bounded
  // before anything is allocated for it.
  if (out->width_ <= 0 || out->height_ <= 0 || out->width_ > kMaxSide || out->height_ > kMaxSide) {
    Fail(error, "GIF screen size out of range");
    return nullptr;
  }
  std::vector<std::uint32_t> globalPalette = Palette(gif->SColorMap);
  // This counts one index byte per pixel, summed over all frames. Frames of 4096 x 4096 take 16
  // MiB each: 16 of them reach exactly 256 MiB and pass, and the 17th is refused.
  std::uint64_t rasterBytes = 0;
  RawFrame pending;  // carries the graphic control of the next frame
  bool ended = false;
  // gif->Error holds giflib's code for the last failed call. The nullptr converts to the empty
  // shared_ptr that Decode returns.
  auto decodeFailed = [&](const char* what) {
    Fail(error, std::string(what) + ": " + ErrorText(gif->Error));
    return nullptr;
  };
  while (!ended) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      // Cut off between two frames: keep what came before.
      if (!out->frames_.empty()) break;
      return decodeFailed("truncated GIF");
    }
    switch (type) {
      case IMAGE_DESC_RECORD_TYPE: {
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return decodeFailed("bad frame header");
        const GifImageDesc& d = gif->Image;
        if (d.Width <= 0 || d.Height <= 0 || d.Width > kMaxSide || d.Height > kMaxSide) {
          Fail(error, "GIF frame size out of range");
          return nullptr;
        }
        rasterBytes += static_cast<std::uint64_t>(d.Width) * static_cast<std::uint64_t>(d.Height);
        // The count is taken before the push, so at most kMaxFrames frames are kept.
        if (rasterBytes > kMaxRasterBytes || out->frames_.size() >= kMaxFrames) {
          Fail(error, "GIF too large");
          return nullptr;
        }
        // The frame takes the disposal, delay and transparency of the graphic control that came
        // before it. Resetting pending gives a following frame without its own control the
        // defaults: no transparency, disposal 0 and delay 0.
        RawFrame f = pending;
        pending = RawFrame();
        f.left = d.Left;
        f.top = d.Top;
        f.width = d.Width;
        f.height = d.Height;
        // A local colour map replaces the global one for this frame only; otherwise the frame
        // keeps its own copy of the global palette.
        f.palette = d.ColorMap ? Palette(d.ColorMap) : globalPalette;
        f.indices.resize(static_cast<size_t>(d.Width) * static_cast<size_t>(d.Height));
        // Interlaced rows arrive in four passes.
        std::vector<int> rows;
        // The passes run from row 0 in steps of 8, from row 4 in steps of 8, from row 2 in steps
        // of 4 and from row 1 in steps of 2. For a height of 5 this gives rows 0, 4, 2, 1, 3,
        // which is the order in which the lines arrive.
        if (d.Interlace) {
          for (int start : {0, 4, 2, 1}) {
            int step = start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2;
            for (int y = start; y < d.Height; y += step) rows.push_back(y);
          }
        } else {
          for (int y = 0; y < d.Height; ++y) rows.push_back(y);
        }
        for (int y : rows) {
          // Each line giflib delivers is written to the row listed for it. A frame cut off partway
          // refuses the whole file, unlike a file cut between frames.
          if (DGifGetLine(gif.get(), f.indices.data() + static_cast<size_t>(y) * d.Width, d.Width) == GIF_ERROR) {
            return decodeFailed("truncated GIF frame");
          }
        }
        out->frames_.push_back(std::move(f));
        break;
      }
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return decodeFailed("bad extension");
        bool netscape = false;
        // block[0] is the length of the data that follows; a graphic-control block needs at least
        // 4 bytes.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
          GraphicsControlBlock gcb;
          if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
            pending.disposal = gcb.DisposalMode;
            pending.delay = gcb.DelayTime;
            pending.transparent = gcb.TransparentColor;
          }
        } else if (code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11) {
          // The flag marks that the loop count is in a following sub-block.
          netscape = std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0;
        }
        // All sub-blocks are read so that the stream stands at the next record; a null block ends
        // the extension.
        while (true) {
          if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return decodeFailed("bad extension");
          if (!block) break;
          // Sub-block id 1 carries the loop count as two little-endian bytes: the bytes 0x00, 0x01
          // give 256. Only the first such sub-block counts.
          if (netscape && block[0] >= 3 && block[1] == 1) {
            out->loopCount_ = block[2] | (block[3] << 8);
            netscape = false;
          }
        }
        break;
      }
      case TERMINATE_RECORD_TYPE:
        ended = true;
        break;
      default:
        break;
    }
  }
  // A file that reaches its terminator before any image descriptor is refused.
  if (out->frames_.empty()) {
    Fail(error, "GIF without frames");
    return nullptr;
  }
  return out;
}

int CGifFrames::Delay(int frame) const {
  // An index out of range answers a delay of 0.
  return frame >= 0 && frame < FrameCount() ? frames_[static_cast<size_t>(frame)].delay : 0;
}

// This is applied to the frame being left, before the next frame is drawn. Disposal "previous"
// restores the canvas from before that frame was drawn. Disposal "background" clears only the
// frame's rectangle, clipped to the screen, to 0, which is fully transparent.
void CGifFrames::Dispose(const RawFrame& f) {
  if (f.disposal == DISPOSE_PREVIOUS) {
    canvas_ = saved_;
  } else if (f.disposal == DISPOSE_BACKGROUND) {
    for (int y = std::max(0, f.top); y < std::min(height_, f.top + f.height); ++y) {
      for (int x = std::max(0, f.left); x < std::min(width_, f.left + f.width); ++x) {
        canvas_[static_cast<size_t>(y) * width_ + x] = 0;
      }
    }
  }
}

void CGifFrames::DrawFrame(const RawFrame& f) {
  // The canvas is copied only when this frame's disposal will need it back.
  if (f.disposal == DISPOSE_PREVIOUS) saved_ = canvas_;
  for (int y = 0; y < f.height; ++y) {
    int cy = f.top + y;
    if (cy < 0 || cy >= height_) continue;
    for (int x = 0; x < f.width; ++x) {
      int cx = f.left + x;
      if (cx < 0 || cx >= width_) continue;
      int index = f.indices[static_cast<size_t>(y) * f.width + x];
      // A transparent index, or one past the palette's end, leaves the pixel below showing.
      if (index == f.transparent || index >= static_cast<int>(f.palette.size())) continue;
      canvas_[static_cast<size_t>(cy) * width_ + cx] = f.palette[static_cast<size_t>(index)];
    }
  }
}

// frames_ does not change after Decode, so the range check needs no lock. Going from frame 5 to
// frame 7 disposes 5, draws 6, disposes 6 and draws 7. Going from 5 back to 3 clears the canvas
// and replays frames 0 to 3.
tw::ui::ImagePtr CGifFrames::Frame(int index) {
  if (index < 0 || index >= FrameCount()) return nullptr;
  std::lock_guard lock(mutex_);
  if (index == current_ && currentImage_) return currentImage_;
  if (current_ < 0 || index < current_) {
    canvas_.assign(static_cast<size_t>(width_) * height_, 0);
    saved_.clear();
    current_ = -1;
  }
  while (current_ < index) {
    if (current_ >= 0) Dispose(frames_[static_cast<size_t>(current_)]);
    ++current_;
    DrawFrame(frames_[static_cast<size_t>(current_)]);
  }
  // Each new index gets a fresh surface; the image made earlier is not reused.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo asks for a flush before its pixel memory is written directly, and mark_dirty after; rows
  // are copied one by one because the stride may exceed width * 4.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height_; ++y) {
    std::memcpy(data + static_cast<size_t>(y) * stride, canvas_.data() + static_cast<size_t>(y) * width_,
                static_cast<size_t>(width_) * 4);
  }
  cairo_surface_mark_dirty(surface);
  currentImage_ = std::make_shared<tw::ui::Image>(surface);
  return currentImage_;
}

}  // namespace tw::ui
