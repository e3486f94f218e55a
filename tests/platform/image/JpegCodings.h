#pragma once
// Colour JPEGs in the codings that the library's own writer does not offer,
// made with libjpeg from the photograph-like fixture's pixels.
#include <string>

namespace twtest {

enum class JpegCoding {
  kHuffman,           // one interleaved scan, Huffman-coded
  kArithmetic,        // one interleaved scan, arithmetic-coded
  kScanPerComponent,  // sequential, one scan for each colour component
  kProgressive,       // libjpeg's usual progressive scans
};

// The whole file, end marker included.
std::string EncodeJpeg(JpegCoding coding, int width, int height);

}  // namespace twtest
