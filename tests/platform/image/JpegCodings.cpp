/*
 * Encodes the photograph-like fixture pixels in memory as a colour JPEG with libjpeg, in Huffman,
 * arithmetic, progressive or one-scan-per-component coding. Compressor owns the libjpeg state and
 * turns libjpeg's fatal errors into exceptions, so its destructor still frees that state when a
 * call throws.
 */
#include "tests/platform/image/JpegCodings.h"

// jpeglib.h needs the standard types declared before it.
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "tests/platform/image/ImageFixtures.h"

namespace twtest {
namespace {

[[noreturn]] void Throw(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  throw std::runtime_error(std::string("libjpeg: ") + text);
}

struct Compressor {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  Compressor() {
    cinfo.err = jpeg_std_error(&err);
    // libjpeg's default error_exit ends the program; throwing instead unwinds through ~Compressor.
    err.error_exit = Throw;
    jpeg_create_compress(&cinfo);
  }
  ~Compressor() { jpeg_destroy_compress(&cinfo); }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
};

}  // namespace

std::string EncodeJpeg(JpegCoding coding, int width, int height) {
  const std::vector<unsigned char> rgb = PhotoLikePixels(width, height);
  Compressor c;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c.cinfo, &buffer, &size);
  // jpeg_mem_dest allocates the output with malloc and may reallocate it, so the owner keeps the
  // pointer's address and frees whatever it finally points to, also on a throw.
  const std::unique_ptr<unsigned char*, void (*)(unsigned char**)> owner(&buffer, [](unsigned char** b) {
    std::free(*b);
  });
  c.cinfo.image_width = static_cast<JDIMENSION>(width);
  c.cinfo.image_height = static_cast<JDIMENSION>(height);
  c.cinfo.input_components = 3;
  c.cinfo.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the input fields must be set before it.
  jpeg_set_defaults(&c.cinfo);
  jpeg_set_quality(&c.cinfo, 88, TRUE);
  // One scan a component: Y, Cb, Cr.
  jpeg_scan_info perComponent[3]{};
  switch (coding) {
    case JpegCoding::kHuffman: break;
    case JpegCoding::kArithmetic: c.cinfo.arith_code = TRUE; break;
    case JpegCoding::kProgressive: jpeg_simple_progression(&c.cinfo); break;
    case JpegCoding::kScanPerComponent:
      for (int i = 0; i < 3; ++i) {
        perComponent[i].comps_in_scan = 1;
        perComponent[i].component_index[0] = i;
        // Ss stays 0, so each scan covers coefficients 0 to 63 sequentially, with Ah and Al zero.
        perComponent[i].Se = 63;
      }
      c.cinfo.scan_info = perComponent;
      c.cinfo.num_scans = 3;
      break;
  }
  jpeg_start_compress(&c.cinfo, TRUE);
  while (c.cinfo.next_scanline < c.cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<std::size_t>(c.cinfo.next_scanline) * width * 3]);
    jpeg_write_scanlines(&c.cinfo, &row, 1);
  }
  jpeg_finish_compress(&c.cinfo);
  return std::string(reinterpret_cast<const char*>(buffer), size);
}

}  // namespace twtest
