#include "app/archive/ScopedWorkFolder.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"

using namespace tw::archive;

namespace {

namespace fs = std::filesystem;

// A work folder goes with its owner; one a dead process left (its mark no
// longer locked) goes when the next work folder is made, while a living
// owner's folder and folders of other kinds stay.
TEST(ScopedWorkFolder, AbandonedWorkFoldersGoLiveOnesStay) {
  tw::testing::UserFolders folders;
  const fs::path temp = folders.DataTemp();
  std::string ended;
  {
    ScopedWorkFolder work;
    ended = tw::WideToUtf8Lossy(work.Path());
    EXPECT_TRUE(fs::is_directory(ended));
    EXPECT_EQ(fs::path(ended).parent_path(), temp);
  }
  EXPECT_FALSE(fs::exists(ended));

  // What a crashed run leaves: the folder, its files and its mark.
  fs::create_directories(temp / "crashed/sub");
  tw::testing::WriteFile((temp / "crashed/sub/inner.tar").string(), "staged");
  tw::testing::WriteFile((temp / "crashed/.in-use").string(), "");
  fs::create_directories(temp / "unmarked");
  ScopedWorkFolder living;
  ScopedWorkFolder next;
  EXPECT_FALSE(fs::exists(temp / "crashed"));
  EXPECT_TRUE(fs::exists(temp / "unmarked"));
  EXPECT_TRUE(fs::is_directory(tw::WideToUtf8Lossy(living.Path())));
  EXPECT_TRUE(fs::is_directory(tw::WideToUtf8Lossy(next.Path())));
}

}  // namespace
