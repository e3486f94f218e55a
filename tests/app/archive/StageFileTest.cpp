/*
 * Drives StageFile through three lifetimes in one temporary folder, reading the results back from
 * disk only after each object is gone, so the checks see just what outlives it.
 */
#include "app/archive/StageFile.h"

#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"

using namespace tw::archive;

namespace {

using tw::testing::FileExists;
using tw::testing::ReadFile;
using tw::testing::TempFolder;

// A finished stage stays; one that ends otherwise leaves nothing; a file
// already there is never replaced.
TEST(StageFileTest, KeepsOnlyAFinishedStageAndNeverReplaces) {
  TempFolder work;
  const std::wstring target = tw::Utf8ToWideLossy(work / "stage");
  {
    StageFile file(target, {});
    file.Write("data", 4);
    file.Finish();
  }
  EXPECT_EQ(ReadFile(work / "stage"), "data");
  try {
    StageFile again(target, {});
    ADD_FAILURE() << "replaced";
  } catch (const tw::sevenzip::ArchiveError& e) {
    EXPECT_EQ(e.Code(), tw::sevenzip::ErrorCode::CannotCreateItem);
  }
  EXPECT_EQ(ReadFile(work / "stage"), "data");
  { StageFile(tw::Utf8ToWideLossy(work / "cut"), {}).Write("part", 4); }
  EXPECT_FALSE(FileExists(work / "cut"));
}

}  // namespace
