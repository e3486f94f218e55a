#include "platform/base/InstallLayout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

// The parts of an installation are found from bin/ or from the parts folder;
// any other folder, a build tree's bin/ included, holds every part itself.
TEST(InstallLayout, InstalledFromEitherFolderElseOneFolderForAll) {
  twtest::TempDir dir("layout");
  const std::string prefix = dir / "usr";
  fs::create_directories(prefix + "/lib/tollwickzip");
  fs::create_directories(dir / "build/bin");
  const tw::InstallLayout installed = {prefix + "/bin", prefix + "/lib/tollwickzip", prefix + "/share/tollwickzip"};
  struct Case {
    std::string folder;
    bool installed;
  };
  const Case cases[] = {
      {prefix + "/bin", true},
      {prefix + "/lib/tollwickzip", true},
      {dir / "build/bin", false},  // no parts beside it
      {prefix + "/lib/tollwickzip2", false},  // only the exact name
      {prefix + "/lib/xtollwickzip", false},
      {prefix + "/share/tollwickzip", false},
      {"bin", false},
  };
  for (const Case& c : cases) {
    const tw::InstallLayout got = tw::InstallLayoutOf(c.folder);
    const tw::InstallLayout want = c.installed ? installed : tw::InstallLayout{c.folder, c.folder, c.folder};
    EXPECT_EQ(want.programs, got.programs) << c.folder;
    EXPECT_EQ(want.parts, got.parts) << c.folder;
    EXPECT_EQ(want.data, got.data) << c.folder;
  }
  EXPECT_EQ("", tw::InstallLayoutOf("").parts);
}

}  // namespace
