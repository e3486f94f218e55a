#pragma once
// Pictures made at test time: each kind the image library must handle, plus
// broken and hostile files. Written with Magick++ from pixels in memory.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace twtest {

enum class Fixture { kPhotoJpeg, kAlphaPng, kScreenshotPng, kBmp, kGif, kTiff, kWebp, kRotatedJpeg, kGrayJpeg, kCmykJpeg,
                     kGradientPng };

// Writes the fixture to path (an extension of the caller's choosing).
void WriteFixture(Fixture kind, const std::filesystem::path& path, int width = 320, int height = 240);
// A photograph-like JPEG of that size, made fast by enlarging a small one;
// grey, which takes the library the same pixel memory as colour at a third
// of the coding work.
void WriteBigJpeg(const std::filesystem::path& path, std::size_t width, std::size_t height);
// Interleaved 8-bit RGB of the photograph-like fixture.
std::vector<unsigned char> PhotoLikePixels(int width, int height);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// A whole, valid 1-bit grey PNG of that size, all black: a few kilobytes
// even past the picture limits.
std::string BlackPng(std::uint32_t width, std::uint32_t height);
std::string ReadBytes(const std::filesystem::path& path);

}  // namespace twtest
