#include "app/core/files/FileTypeIcon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace tw::core;

namespace {

// The pixels of an icon, to tell icons apart.
std::string Pixels(const tw::ui::ImagePtr& image) {
  cairo_surface_t* s = image->Surface();
  cairo_surface_flush(s);
  const auto* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(s));
  return std::string(data, static_cast<std::size_t>(cairo_image_surface_get_stride(s)) * image->Height());
}

bool AllTransparent(const std::string& pixels) {
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] != 0) return false;
  return true;
}

TEST(FileTypeIcon, TypesGetTheirOwnIconsFromTheTheme) {
  EXPECT_EQ(GetFileTypeIcon(L""), nullptr);
  const auto zip = GetFileTypeIcon(L"zip");
  const auto dotZip = GetFileTypeIcon(L".ZIP", 32);
  const auto txt = GetFileTypeIcon(L"txt");
  const auto folder = GetFolderIcon();
  for (const auto& icon : {zip, dotZip, txt, folder}) {
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetSize(), (tw::ui::Size{32, 32}));
    EXPECT_FALSE(AllTransparent(Pixels(icon)));
  }
  EXPECT_EQ(Pixels(zip), Pixels(dotZip));
  EXPECT_NE(Pixels(zip), Pixels(txt));
  EXPECT_NE(Pixels(folder), Pixels(txt));
  EXPECT_EQ(GetFileTypeIcon(L"zip", 16)->Width(), 16);
  // An extension nobody knows still shows a page.
  ASSERT_NE(GetFileTypeIcon(L"qqzz-none"), nullptr);
  EXPECT_EQ(GetFileTypeIcon(L"a/b"), nullptr);
}

// Without any icon theme a drawn page and folder stand in. The theme is read
// once per process, so this looks in a fresh one.
TEST(FileTypeIcon, WithoutAThemeDrawnIconsStandIn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("XDG_DATA_DIRS", "/nonexistent", 1);
        ::setenv("XDG_DATA_HOME", "/nonexistent", 1);
        ::setenv("HOME", "/nonexistent", 1);
        const auto page = GetFileTypeIcon(L"zip", 32);
        const auto folder = GetFolderIcon(24);
        const bool ok = page && folder && page->Width() == 32 && folder->Width() == 24 &&
                        !AllTransparent(Pixels(page)) && !AllTransparent(Pixels(folder));
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
