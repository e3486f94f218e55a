/*
 * Exercises image items and their path-keyed list against real files in the shared fixture's
 * per-test work folder. SetPath derives the name, extension and state from a path. For raw
 * pictures it also writes a preview under the data folder, which removing the item from the list
 * or clearing the list deletes. The list keeps dense indexes in insertion order, and setting a
 * listed path replaces the item in place. Each setter reports the old value, or a sentinel when
 * the key or index is missing. Further tests check that listing does not block on a FIFO and
 * leaves no descriptors open.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "app/core/files/AppFolders.h"
#include "app/core/text/TextUtil.h"
#include "app/modules/imagegif/CiImgItemList.h"
#include "tests/app/modules/imagegif/ImageModuleTestHome.h"

using namespace tw::core;
using namespace tw::modules::imagegif;

namespace fs = std::filesystem;

class CiImgItemTest : public ImageModuleTestHome {
 protected:
  // Writes a one-byte file, creating parent folders, so items point at a real file; the temporary
  // stream closes at the end of the statement.
  fs::path MakeFile(const std::string& relative) {
    const fs::path p = work / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << "x";
    return p;
  }
  CiImgItem ItemFor(const fs::path& p) {
    CiImgItem item;
    item.SetPath(W(p));
    return item;
  }
};

TEST_F(CiImgItemTest, SetPathFillsANewItem) {
  const fs::path p = MakeFile("Holiday.Photo.JPG");
  CiImgItem item;
  // A nonzero status set beforehand shows that SetPath resets it to -2 rather than keeping it.
  item.status = 1;
  item.SetPath(W(p));
  EXPECT_EQ(item.path, W(p));
  EXPECT_EQ(item.name, L"Holiday.Photo.JPG");
  EXPECT_EQ(item.format, L"jpg");
  EXPECT_EQ(item.status, -2);
  EXPECT_EQ(item.actionState, 1);
  EXPECT_EQ(item.previewPath, L"");
  item.CloseFile();

  CiImgItem missing;
  missing.SetPath(W(work / "gone.png"));
  // The extension comes from the name alone: a path that does not exist still yields png.
  EXPECT_EQ(missing.format, L"png");
}

TEST_F(CiImgItemTest, RawPicturesGetTheirOwnPreviewFiles) {
  CiImgItem a = ItemFor(MakeFile("one/IMG_1.CR2"));
  CiImgItem b = ItemFor(MakeFile("two/IMG_1.cr2"));
  const std::wstring folder = GetDataDir() + L"module-image/";
  // Both sources share the stem IMG_1 in different folders, so the second preview takes the _0
  // suffix instead of overwriting the first.
  EXPECT_EQ(a.previewPath, folder + L"IMG_1.png");
  EXPECT_EQ(b.previewPath, folder + L"IMG_1_0.png");
  ASSERT_TRUE(fs::exists(WideToUtf8(a.previewPath)));
  ASSERT_TRUE(fs::exists(WideToUtf8(b.previewPath)));

  CiImgItemList list;
  list.Set(a);
  list.Set(b);
  // Removing one item deletes only its own preview; Clear deletes the rest.
  EXPECT_TRUE(list.Remove(a.path));
  EXPECT_FALSE(fs::exists(WideToUtf8(a.previewPath)));
  EXPECT_TRUE(fs::exists(WideToUtf8(b.previewPath)));
  list.Clear();
  EXPECT_FALSE(fs::exists(WideToUtf8(b.previewPath)));
}

TEST_F(CiImgItemTest, ListKeepsDenseIndexesInInsertionOrder) {
  CiImgItemList list;
  std::vector<CiImgItem> items;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    items.push_back(ItemFor(MakeFile(name)));
    list.Set(items.back());
  }
  ASSERT_EQ(list.GetCount(), 3);
  // Setting a listed path replaces it in place.
  CiImgItem changed = items[1];
  changed.width = 640;
  list.Set(changed);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.IndexOf(items[1].path), 1);
  EXPECT_EQ(list.GetAt(1).width, 640);

  // Removing index 0 shifts later items down, so b moves to 0 and c to 1, as the lookups below
  // show.
  list.RemoveAt(0);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.IndexOf(items[0].path), -1);
  EXPECT_EQ(list.IndexOf(items[1].path), 0);
  EXPECT_EQ(list.IndexOf(items[2].path), 1);
  EXPECT_EQ(list.GetAt(1).path, items[2].path);
  // An index past the end is ignored.
  list.RemoveAt(5);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_FALSE(list.Remove(L"/nowhere.jpg"));
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(CiImgItemTest, MissingKeysAndIndexesChangeNothing) {
  CiImgItemList list;
  CiImgItem item = ItemFor(MakeFile("a.png"));
  list.Set(item);
  const std::wstring none = L"/not/listed.png";
  // For a missing key or index, the progress and output-size setters answer -1 and the
  // action-state setters -2, while the void setters change nothing.
  EXPECT_EQ(list.SetProgress(none, 0.5), -1);
  EXPECT_EQ(list.SetProgressAt(3, 0.5), -1);
  EXPECT_EQ(list.SetActionState(none, 0), -2);
  EXPECT_EQ(list.SetActionStateAt(-1, 0), -2);
  EXPECT_EQ(list.SetOutputSize(none, 10), -1);
  EXPECT_EQ(list.ResetOutputSizeAt(1), -1);
  EXPECT_FALSE(list.Update(none, item));
  list.SetStatus(none, 1);
  list.SetResult(none, 5, L"x");
  list.SetOutputPath(none, L"/x");
  list.MarkQueuedAt(9);
  EXPECT_EQ(list.GetCount(), 1);
  // Get on a missing key returns a default item with an empty path and status -2.
  EXPECT_EQ(list.Get(none).path, L"");
  EXPECT_EQ(list.Get(none).status, -2);
  EXPECT_EQ(list.GetAt(7).path, L"");
  list.Clear();
}

TEST_F(CiImgItemTest, FieldOperationsReturnTheOldValues) {
  CiImgItemList list;
  CiImgItem item = ItemFor(MakeFile("a.png"));
  list.Set(item);
  // Each setter returns the value it replaced: 0.0 for fresh progress, then 0.25, then the initial
  // action state of 1.
  EXPECT_EQ(list.SetProgress(item.path, 0.25), 0.0);
  EXPECT_EQ(list.SetProgressAt(0, 0.5), 0.25);
  EXPECT_EQ(list.SetActionState(item.path, 0), 1);
  EXPECT_EQ(list.SetActionStateAt(0, -1), 0);
  EXPECT_EQ(list.SetOutputSize(item.path, 1536), 0);
  // 1536 bytes read as 1.5 KB, so the text uses 1024 bytes to the kilobyte with one decimal.
  EXPECT_EQ(list.Get(item.path).outputSizeText, L"1.5 KB");
  EXPECT_EQ(list.ResetOutputSizeAt(0), 1536);
  EXPECT_EQ(list.Get(item.path).outputSize, 0u);
  list.SetStatus(item.path, 1);
  list.SetResult(item.path, -99999, L"文件已无压缩空间");
  list.SetOutputPath(item.path, L"/out/a.png");
  // MarkQueuedAt is what leaves the status at -3, overriding the 1 set just before.
  list.MarkQueuedAt(0);
  const CiImgItem got = list.Get(item.path);
  EXPECT_EQ(got.status, -3);
  EXPECT_EQ(got.resultCode, -99999);
  EXPECT_EQ(got.resultText, L"文件已无压缩空间");
  EXPECT_EQ(got.outputPath, L"/out/a.png");
  EXPECT_EQ(got.actionState, -1);
  EXPECT_EQ(got.progress, 0.5);
  list.Clear();
}

// Open descriptors of this process.
std::size_t OpenDescriptors() {
  // Counts the entries of the per-process descriptor folder; the iterator opens one descriptor
  // while counting, the same in every call.
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(CiImgItemTest, AFifoInAPicturesPlaceIsListedWithoutWaiting) {
  const fs::path fifo = work / "pipe.jpg";
  // Mode 0600 creates a named pipe carrying a picture extension.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const CiImgItem item = ItemFor(fifo);  // no writer: an open for reading would wait for ever
  EXPECT_EQ(item.format, L"jpg");
}

TEST_F(CiImgItemTest, ListedPicturesHoldNoOpenFiles) {
  std::vector<fs::path> files;
  // With 200 files, a leak of one descriptor per item shows as a large difference.
  for (int i = 0; i < 200; ++i) files.push_back(MakeFile("many/p" + std::to_string(i) + ".jpg"));
  const std::size_t before = OpenDescriptors();
  CiImgItemList list;
  for (const fs::path& p : files) list.Set(ItemFor(p));
  // Listing again and updating replace items in place.
  for (const fs::path& p : files) list.Set(ItemFor(p));
  for (const fs::path& p : files) EXPECT_TRUE(list.Update(W(p), ItemFor(p)));
  EXPECT_EQ(list.GetCount(), 200);
  // The count after listing, relisting and updating shows that neither SetPath nor replacement
  // keeps a file open.
  EXPECT_EQ(OpenDescriptors(), before);
  list.Clear();
}
