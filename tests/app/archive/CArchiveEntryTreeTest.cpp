/*
 * Tests CArchiveEntryTree. It turns archive items into entries keyed by item number, with folders
 * made for paths that list none. It keeps folder and path strings with backslashes, and is queried
 * through Find's numbered selectors. The tests also cover accumulated sizes, the go-up entry, a
 * stopped build, and tar listings with volume labels or "./" members. Build fills the tree only
 * while running is set.
 */
#include "app/archive/CArchiveEntryTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "app/archive/ArchiveDiskSpace.h"
#include "app/archive/ArchiveStrings.h"
#include "app/archive/CompressedStream.h"
#include "platform/base/TextCodec.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"

using namespace tw::archive;

namespace {

using tw::sevenzip::ArchiveReader;
using tw::testing::FixtureW;
namespace F = tw::sevenzip::Formats;

// Expects exactly one match and reports the query length otherwise. It returns the first match, or
// null.
ArchiveEntry* FindOne(const CArchiveEntryTree& tree, const std::wstring& query, int selector, bool foldersOnly) {
  std::vector<ArchiveEntry*> found;
  EXPECT_EQ(tree.Find(query, selector, foldersOnly, found), 1) << query.size();
  return found.empty() ? nullptr : found.front();
}

class TreeZipTest : public ::testing::Test {
 protected:
  // running must be set first; a build started with it false leaves the tree empty.
  void BuildTree(bool accumulate) {
    tree.running = true;
    tree.Build(reader, accumulate);
  }
  // The reader is declared before the tree, so it is constructed first.
  ArchiveReader reader{FixtureW("tree.zip"), F::Zip};
  CArchiveEntryTree tree;
};

TEST_F(TreeZipTest, ImpliedFoldersAreMadeAndLinked) {
  BuildTree(false);
  ArchiveEntry* c = FindOne(tree, L"c.txt", 0, false);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->folder, L"a\\b\\");
  EXPECT_EQ(c->path, L"a\\b\\c.txt");
  ArchiveEntry* b = c->parent;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->name, L"b");
  EXPECT_EQ(b->folder, L"a\\");
  EXPECT_EQ(b->path, L"a\\b\\");
  EXPECT_TRUE(b->isDir);
  // Made-up folders take numbers at or beyond the item count, never an item's own.
  EXPECT_GE(b->index, reader.ItemsCount());
  ArchiveEntry* a = b->parent;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->path, L"a\\");
  EXPECT_EQ(a->folder, L"\\");
  EXPECT_EQ(a->parent, nullptr);
  EXPECT_NE(std::find(a->children.begin(), a->children.end(), b), a->children.end());
  EXPECT_NE(std::find(b->children.begin(), b->children.end(), c), b->children.end());
  // Without accumulation a made-up folder's size stays 0.
  EXPECT_EQ(b->size, 0u);
  EXPECT_EQ(tree.count, tree.entries.size());
}

TEST_F(TreeZipTest, TopLevelAndListedFolders) {
  BuildTree(false);
  ArchiveEntry* x = FindOne(tree, L"x.txt", 0, false);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->folder, L"\\");
  EXPECT_EQ(x->parent, nullptr);
  // Selector 3 with foldersOnly finds the listed folder by its path without the trailing
  // backslash.
  ArchiveEntry* dir = FindOne(tree, L"dir", 3, true);
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->folder, L"\\");
  EXPECT_EQ(dir->path, L"dir\\");
  std::vector<ArchiveEntry*> top;
  tree.Find(L"\\", 2, false, top);
  EXPECT_EQ(top.size(), 4u);  // a (made), x.txt, EncrytionInfo, dir
}

TEST_F(TreeZipTest, FindIgnoresLetterCaseAndPreparesTheQuery) {
  BuildTree(false);
  // A lower-case query finds the entry despite its mixed-case name.
  EXPECT_NE(FindOne(tree, L"encrytioninfo", 0, false), nullptr);
  std::vector<ArchiveEntry*> found;
  EXPECT_EQ(tree.Find(L".txt", 1, false, found), 4);  // c, d, x, y.TXT
  // An empty query returns 0 and leaves the earlier four results in found.
  EXPECT_EQ(tree.Find(L"", 0, false, found), 0);
  EXPECT_EQ(found.size(), 4u);
  std::vector<ArchiveEntry*> inA;
  // The upper-case "A" still matches the folder a.
  EXPECT_EQ(tree.Find(L"A", 2, false, inA), 2);  // b and d.txt
  std::vector<ArchiveEntry*> folders;
  EXPECT_EQ(tree.Find(L"\\", 2, true, folders), 2);  // a and dir
}

TEST_F(TreeZipTest, AccumulatedSizesCoverEveryDepth) {
  // With accumulation, a holds 110 including b's 100, so 10 bytes lie directly in a. The total of
  // 113 leaves 3 bytes outside a.
  BuildTree(true);
  ArchiveEntry* a = FindOne(tree, L"a", 3, true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->size, 110u);
  EXPECT_EQ(FindOne(tree, L"a\\b", 3, true)->size, 100u);
  EXPECT_EQ(tree.totalSize, 113u);
}

TEST_F(TreeZipTest, GoUpEntryPointsAtTheShownFolder) {
  BuildTree(false);
  ArchiveEntry* b = FindOne(tree, L"a\\b", 3, true);
  // The go-up entry hangs under the shown folder. Its path is that folder's path plus ".0\", and
  // its index is one past the entry count.
  ArchiveEntry* up = tree.MakeGoUpEntry(b);
  EXPECT_TRUE(up->goUp);
  EXPECT_EQ(up->name, L".0");
  EXPECT_EQ(up->folder, L"a\\b\\");
  EXPECT_EQ(up->path, L"a\\b\\.0\\");
  EXPECT_EQ(up->parent, b);
  EXPECT_EQ(up->index, tree.entries.size() + 1);
  std::vector<ArchiveEntry*> found;
  // The go-up entry is not reachable through Find.
  EXPECT_EQ(tree.Find(L".0", 0, false, found), 0);
  tree.Clear();
  // After Clear, a go-up entry is still made for a null folder.
  EXPECT_NE(tree.MakeGoUpEntry(nullptr), nullptr);
}

TEST_F(TreeZipTest, StoppedBuildLeavesTheTreeEmpty) {
  tree.running = false;
  tree.Build(reader, true);
  EXPECT_TRUE(tree.entries.empty());
  EXPECT_TRUE(tree.folders.empty());
}

TEST(CArchiveEntryTreeTest, UnnamedStreamTakesTheArchiveName) {
  ArchiveReader reader(FixtureW("plain.txt.bz2"), F::BZip2);
  CArchiveEntryTree tree;
  tree.running = true;
  tree.Build(reader, false);
  ASSERT_EQ(tree.entries.size(), 1u);
  // A single unnamed stream is named after the archive without its last extension, here
  // "plain.txt" from "plain.txt.bz2".
  EXPECT_EQ(tree.entries.begin()->second.name, L"plain.txt");
  EXPECT_EQ(tree.entries.begin()->second.folder, L"\\");
}

TEST(CArchiveEntryTreeTest, OfficePackageFoldersAreFound) {
  ArchiveReader reader(FixtureW("doc.docx"), F::Zip);
  CArchiveEntryTree tree;
  tree.running = true;
  tree.Build(reader, false);
  EXPECT_NE(FindOne(tree, L"word", 3, true), nullptr);
  std::vector<ArchiveEntry*> none;
  // The docx has no EncrytionInfo item, unlike tree.zip.
  EXPECT_EQ(tree.Find(L"EncrytionInfo", 0, false, none), 0);
}

// A time past 2262, where the clock's nanoseconds end, is shown as stored.
TEST(CArchiveEntryTreeTest, ATimeAfter2262IsShownAsStored) {
  ArchiveReader reader(FixtureW("far-times.tar"), F::Tar);
  CArchiveEntryTree tree;
  tree.running = true;
  tree.Build(reader, false);
  const ArchiveEntry* entry = FindOne(tree, L"y2300.txt", 0, false);
  ASSERT_NE(entry, nullptr);
  // The entry's time is read as seconds in a time_t.
  const std::time_t time = static_cast<std::time_t>(entry->time);
  std::tm utc{};
  ASSERT_NE(gmtime_r(&time, &utc), nullptr);
  EXPECT_EQ(utc.tm_year + 1900, 2300);
}

// A GNU volume label is the archive's title, not an item: the tar read as it
// is and the tar listed from its stream (the preview) show the file alone.
TEST(CArchiveEntryTreeTest, AVolumeLabelIsNotListed) {
  tw::testing::TempFolder work;
  const auto open = [](const std::wstring& path, const tw::sevenzip::InFormat& format) {
    return std::make_unique<ArchiveReader>(path, format);
  };
  // The stage opens readers directly, always allows proceeding, and reports four times
  // kStageReserve of room. The listing is then expected to come back as tarItems with no reader
  // kept.
  const StreamStage roomy{open, [] { return true; }, [](const std::wstring&) { return kStageReserve * 4; }};
  StreamListing streamed = ListStreamContents(FixtureW("label.tar.gz"), F::GZip, work.PathW(), roomy);
  ASSERT_EQ(streamed.reader, nullptr);
  ArchiveReader plain(FixtureW("label.tar"), F::Tar);
  const std::vector<tw::sevenzip::ArchiveItem>& fromStream = streamed.tarItems;
  // Both item lists go through the same Build call and must give the same tree.
  for (const std::vector<tw::sevenzip::ArchiveItem>* items : {&plain.Items(), &fromStream}) {
    CArchiveEntryTree tree;
    tree.running = true;
    tree.Build(*items, L"/in/label.tar", false, true);
    std::vector<std::wstring> names;
    for (const auto& [index, entry] : tree.entries) names.push_back(entry.path);
    EXPECT_EQ(names, std::vector<std::wstring>{L"plain.txt"});
    EXPECT_EQ(tree.filesCount, 1u);
    EXPECT_EQ(tree.foldersCount, 0u);
  }
}

// Listings with a "./" member (left out of the tree) and folders without a
// member of their own, as tar writes them from inside a folder: every item
// keeps its entry under its own number, a made-up folder takes a number no
// item has, and every parent chain ends at the top.
TEST(CArchiveEntryTreeTest, MadeUpFoldersTakeNoItemsNumber) {
  const struct {
    const char* name;
    std::vector<std::wstring> paths;  // a trailing "/" marks a folder
  } cases[] = {
      {"self parent", {L"./", L"a.txt", L"b.txt", L"x/y.txt"}},
      {"self parent, dotted", {L"./", L"./a.txt", L"./b.txt", L"./x/y.txt"}},
      {"collide", {L"./", L"x/y.txt", L"a.txt"}},
      {"collide, dotted", {L"./", L"./sub/b.txt", L"./a.txt"}},
      {"dot last", {L"a/x.txt", L"./"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tw::sevenzip::ArchiveItem> items;
    // Each made-up item is numbered by its position. A trailing "/" makes it a folder and is cut
    // off. The name is what follows the last "/", or the whole path when there is none, since npos
    // + 1 wraps to 0.
    for (const std::wstring& path : c.paths) {
      tw::sevenzip::ArchiveItem item;
      item.index = static_cast<std::uint32_t>(items.size());
      item.isDir = path.back() == L'/';
      item.path = item.isDir ? path.substr(0, path.size() - 1) : path;
      item.name = item.path.substr(item.path.rfind(L'/') + 1);
      items.push_back(item);
    }
    CArchiveEntryTree tree;
    tree.running = true;
    tree.Build(items, L"/in/t.tar", false, true);
    for (const tw::sevenzip::ArchiveItem& item : items) {
      if (item.isDir) continue;
      const auto found = tree.entries.find(item.index);
      ASSERT_NE(found, tree.entries.end()) << tw::WideToUtf8Lossy(item.path);
      EXPECT_FALSE(found->second.isDir);
      EXPECT_TRUE(EndsWith(item.path, found->second.name));
    }
    for (const auto& [index, entry] : tree.entries) {
      // Every folder entry must use a number past the last item's.
      if (entry.isDir) EXPECT_GE(index, items.size()) << tw::WideToUtf8Lossy(entry.path);
      std::size_t depth = 0;
      // The walk stops after entries.size() steps, so a cycle cannot loop forever. The deepest
      // file, x/y.txt, has only x above it, hence a depth below 2.
      for (const ArchiveEntry* up = entry.parent; up && depth <= tree.entries.size(); up = up->parent) ++depth;
      EXPECT_LT(depth, 2u) << tw::WideToUtf8Lossy(entry.path);
      if (entry.parent) {
        const auto& siblings = entry.parent->children;
        // An entry appears exactly once among its parent's children.
        EXPECT_EQ(std::count(siblings.begin(), siblings.end(), &entry), 1);
      }
    }
  }
}

}  // namespace
