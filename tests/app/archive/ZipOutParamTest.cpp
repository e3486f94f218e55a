/*
 * Tests that ZipOutParam keeps its output-folder choice per side: Load with 0 or 1 reads back what
 * an earlier Save wrote, inside the folders a UserFolders object sets up. It also checks the
 * defaults of fresh FileCompressParam and FileUnCompressParam records, and the starting window
 * value and quiet release of an IWindowHandle subclass.
 */
#include "app/archive/ZipOutParam.h"

#include <gtest/gtest.h>

#include "app/archive/ArchiveParams.h"
#include "app/archive/IWindowHandle.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"

using namespace tw::archive;

namespace {

TEST(ZipOutParamTest, EachSideRemembersItsOwnChoice) {
  tw::testing::UserFolders folders;
  {
    ZipOutParam compress;
    compress.Load(0);
    EXPECT_EQ(compress.outputDirType, 0);
    EXPECT_EQ(compress.outputDir, L"");
    compress.outputDirType = 1;
    compress.outputDir = L"/home/me/out";
    compress.Save();
  }
  ZipOutParam again;
  again.Load(0);
  EXPECT_EQ(again.outputDirType, 1);
  EXPECT_EQ(again.outputDir, L"/home/me/out");
  ZipOutParam extract;
  extract.Load(1);
  EXPECT_EQ(extract.outputDirType, 0);
  EXPECT_EQ(extract.outputDir, L"");
  // Saving leaves a settings file at this path under the UserFolders root.
  EXPECT_TRUE(tw::testing::FileExists(folders.Root() / "data/TWZip/moudle-zip/config_zip.ini"));
}

TEST(ZipOutParamTest, ACustomChoiceWithoutItsFolderFallsBackToTheDefault) {
  tw::testing::UserFolders folders;
  {
    ZipOutParam extract;
    extract.Load(1);
    extract.outputDirType = 1;
    extract.outputDir = L"/" + std::wstring(300, L'd');  // too long to be kept
    extract.Save();
  }
  ZipOutParam again;
  again.Load(1);
  EXPECT_EQ(again.outputDir, L"");
  EXPECT_EQ(again.outputDirType, 0);
}

TEST(ArchiveParamsTest, FreshRecordsCarryTheDefaults) {
  FileCompressParam compress;
  EXPECT_EQ(compress.volumeSize, -1);
  EXPECT_EQ(compress.preset, 0);
  // A value above 2^32 (4294967296) checks that volumeSize holds a 64-bit size and that a copy
  // keeps it.
  compress.volumeSize = 8546984919LL;
  FileCompressParam copy = compress;
  EXPECT_EQ(copy.volumeSize, 8546984919LL);
  FileUnCompressParam extract;
  EXPECT_EQ(extract.mode, 0);
  EXPECT_TRUE(extract.password.empty());
}

class Handle : public IWindowHandle {
 public:
  void Close() override {}
};

TEST(IWindowHandleTest, StartsWithAllBitsAndTakesItsOwner) {
  Handle handle;
  EXPECT_EQ(handle.GetWindow(), ~std::uintptr_t{0});
  // Any pointer-sized value would do; the handle's own address is simply a known one.
  handle.SetWindow(reinterpret_cast<std::uintptr_t>(&handle));
  EXPECT_EQ(handle.GetWindow(), reinterpret_cast<std::uintptr_t>(&handle));
}

// Releasing a dialog or job is routine: it leaves nothing on standard error.
TEST(IWindowHandleTest, ReleaseWritesNothing) {
  // Capturing stderr around the scope catches anything the base destructor prints.
  testing::internal::CaptureStderr();
  { Handle handle; }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
