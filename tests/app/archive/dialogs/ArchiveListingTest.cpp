#include "app/archive/dialogs/ArchiveListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/archive/ArchiveFormatDetect.h"
#include "app/archive/ArchiveOpen.h"
#include "app/archive/dialogs/BrowseFolder.h"
#include "app/archive/dialogs/ExtractSelection.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveCompressor.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"

using namespace tw::archive;

namespace {

using tw::testing::FixtureW;
namespace F = tw::sevenzip::Formats;

// Waits for a flag another thread sets (a watchdog against a hang).
bool WaitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 60000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return flag;
}

struct Outcome {
  std::atomic<bool> done{false};
  std::atomic<bool> asked{false};
  std::wstring error;
  ArchiveListing::Callbacks Callbacks() {
    return {[this](std::uint64_t) { asked = true; },
            [this](std::uint64_t, const std::wstring& e) {
              error = e;
              done = true;
            }};
  }
};

// Lists a fixture with the format its extraction takes; the listing's error.
std::wstring ListAsThePreview(ArchiveListing& listing, const char* fixture) {
  std::wstring path = FixtureW(fixture);
  Outcome out;
  listing.Start(path, *ExtractionFormat(path), L"", out.Callbacks());
  EXPECT_TRUE(WaitFor(out.done));
  listing.Stop();
  return out.error;
}

TEST(ArchiveListing, ListsAHundredThousandEntries) {
  ArchiveListing listing;
  Outcome out;
  listing.Start(FixtureW("many.zip"), F::Zip, L"", out.Callbacks());
  ASSERT_TRUE(WaitFor(out.done));
  listing.Stop();
  EXPECT_EQ(out.error, L"");
  CArchiveEntryTree& tree = listing.Tree();
  EXPECT_EQ(tree.itemsCount, 100000u);
  std::vector<ArchiveEntry*> top = FolderRows(tree, nullptr);
  ASSERT_EQ(top.size(), 10u);
  for (ArchiveEntry* folder : top) {
    EXPECT_TRUE(folder->isDir);
    EXPECT_EQ(FolderRows(tree, folder).size(), 10001u);  // go-up row + 10,000 files
  }
}

TEST(ArchiveListing, BrokenArchiveReportsAnError) {
  tw::testing::TempFolder dir;
  tw::testing::WriteFile(dir / "bad.zip", std::string("PK\x03\x04 truncated", 15));
  ArchiveListing listing;
  Outcome out;
  listing.Start(dir.PathW() + L"/bad.zip", F::Zip, L"", out.Callbacks());
  ASSERT_TRUE(WaitFor(out.done));
  listing.Stop();
  EXPECT_NE(out.error, L"");
  EXPECT_TRUE(listing.Tree().entries.empty());
}

TEST(ArchiveListing, StopWhileListingCancelsAndLeavesNoTree) {
  ArchiveListing listing;
  Outcome out;
  listing.Start(FixtureW("many.zip"), F::Zip, L"", out.Callbacks());
  listing.Stop();
  // Either it finished before the stop or it was cancelled: never half a tree.
  if (!out.done) EXPECT_TRUE(listing.Tree().entries.empty());
  else EXPECT_EQ(listing.Tree().itemsCount, 100000u);
  Outcome again;
  listing.Start(FixtureW("browse.zip"), F::Zip, L"", again.Callbacks());
  ASSERT_TRUE(WaitFor(again.done));
  listing.Stop();
  EXPECT_FALSE(listing.Tree().entries.empty());
}

// A compressed tar lists the tar's tree, whatever compressor it went
// through; a plain compressed file lists the one file.
TEST(ArchiveListing, ACompressedTarListsTheTarsTree) {
  const struct {
    const char* fixture;
    const tw::sevenzip::InFormat* format;
  } cases[] = {{"x.tar.gz", &F::GZip}, {"x.txz", &F::Xz},    {"x.tar.zst", &F::Zstd},
               {"x.tar.lz", &F::Lzip}, {"x.tar.Z", &F::Z},   {"x.tar.bz2", &F::BZip2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    ArchiveListing listing;
    Outcome out;
    listing.Start(FixtureW(c.fixture), *c.format, L"", out.Callbacks());
    ASSERT_TRUE(WaitFor(out.done));
    listing.Stop();
    EXPECT_EQ(out.error, L"");
    std::vector<ArchiveEntry*> top = FolderRows(listing.Tree(), nullptr);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->name, L"src");
    std::vector<std::wstring> names;
    for (ArchiveEntry* e : FolderRows(listing.Tree(), top[0])) names.push_back(e->goUp ? L".." : e->name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"..", L"a.txt", L"empty", L"sub"}));
  }
  ArchiveListing listing;
  Outcome out;
  listing.Start(FixtureW("plain.txt.gz"), F::GZip, L"", out.Callbacks());
  ASSERT_TRUE(WaitFor(out.done));
  listing.Stop();
  std::vector<ArchiveEntry*> top = FolderRows(listing.Tree(), nullptr);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]->name, L"plain.txt");
}

// Listed as the extraction reads it, so that a choice names the items the
// extraction meets: any archive in a bzip2 stream, else the file itself; a
// tar only in the other compressors; the LZMA family by the stream's mark; a
// disk image through its largest partition.
TEST(ArchiveListing, ListedAsTheExtractionReadsIt) {
  const struct {
    const char* fixture;
    std::vector<std::wstring> top;
  } cases[] = {
      {"x.cpio.bz2", {L"src"}},     {"x.7z.bz2", {L"src"}},         {"notes.txt.bz2", {L"notes.txt"}},
      {"prog.bz2", {L"prog"}},      {"x.iso.gz", {L"x.iso"}},       {"alone.tlz", {L"src"}},
      {"alone.txt.lz", {L"alone.txt"}}, {"plain.txt.lz", {L"plain.txt"}}, {"lzipped.tar.lzma", {L"src"}}, {"x.dmg", {L"a.txt", L"sub"}},
      {"x.zip.bz2", {L"src"}},      {"disk.img.bz2", {L"disk.img"}}, {"report.docx.bz2", {L"report.docx"}},
      {"book.xlsx.bz2", {L"book.xlsx"}}, {"doc.odt.bz2", {L"doc.odt"}},
      // Members "./", "./a.txt", ...: listed as extraction names them.
      {"dot.tar.gz", {L"a.txt", L"empty", L"sub"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::wstring path = FixtureW(c.fixture);
    const tw::sevenzip::InFormat* format = ExtractionFormat(path);
    ASSERT_NE(format, nullptr);
    ArchiveListing listing;
    Outcome out;
    listing.Start(path, *format, L"", out.Callbacks());
    ASSERT_TRUE(WaitFor(out.done));
    listing.Stop();
    EXPECT_EQ(out.error, L"");
    std::vector<std::wstring> top;
    for (ArchiveEntry* e : FolderRows(listing.Tree(), nullptr)) top.push_back(e->name);
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, c.top);
  }
}

// Tars as GNU tar and older tools write them list as the extraction reads
// them: a GNU sparse member through every compressor (the one-way reader
// crashed on it), a tar without end-of-archive blocks, "./" among folders
// without a member of their own. Every item is listed once, no folder is its
// own ancestor, a folder's choice takes exactly the items below it, and the
// listing's work folder is gone after it.
TEST(ArchiveListing, TarsListAsTheExtractionReadsThem) {
  tw::testing::UserFolders folders;
  const struct {
    const char* fixture;
    std::vector<std::wstring> files;
  } cases[] = {
      {"sparse.tar.gz", {L"hi.txt", L"s.bin"}},          {"sparse.tar.bz2", {L"hi.txt", L"s.bin"}},
      {"sparse.tar.xz", {L"hi.txt", L"s.bin"}},          {"sparse.tar.zst", {L"hi.txt", L"s.bin"}},
      {"oldlink.tar.gz", {L"old\\README", L"old\\readme"}}, {"selfparent.tar", {L"a.txt", L"b.txt", L"x\\y.txt"}},
      {"collide.tar.gz", {L"a.txt", L"x\\y.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    ArchiveListing listing;
    EXPECT_EQ(ListAsThePreview(listing, c.fixture), L"");
    CArchiveEntryTree& tree = listing.Tree();
    std::vector<std::wstring> files;
    for (const auto& [index, entry] : tree.entries) {
      std::size_t depth = 0;
      for (const ArchiveEntry* up = entry.parent; up && depth <= tree.entries.size(); up = up->parent) ++depth;
      ASSERT_LE(depth, 1u) << tw::WideToUtf8Lossy(entry.path);
      if (!entry.isDir) files.push_back(entry.path);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files);
    for (auto& [index, folder] : tree.entries) {
      if (!folder.isDir) continue;
      std::vector<std::uint32_t> below;
      for (const auto& [i, entry] : tree.entries)
        if (!entry.isDir && entry.path.rfind(folder.path, 0) == 0) below.push_back(i);
      EXPECT_EQ(CollectExtractIndices({&folder}, tree.itemsCount), below) << tw::WideToUtf8Lossy(folder.path);
    }
    EXPECT_TRUE(!std::filesystem::exists(folders.DataTemp()) || std::filesystem::is_empty(folders.DataTemp()));
  }
}

// Damage in a tar's headers fails the listing of the tar and of the same tar
// in a stream alike, as it fails their extraction.
TEST(ArchiveListing, HeaderDamageFailsTheListingReadOrStreamed) {
  std::vector<std::wstring> errors;
  for (const char* fixture : {"hdr-broken.tar", "hdr-broken.tar.gz"}) {
    SCOPED_TRACE(fixture);
    ArchiveListing listing;
    errors.push_back(ListAsThePreview(listing, fixture));
    EXPECT_NE(errors.back(), L"");
    EXPECT_TRUE(listing.Tree().entries.empty());
  }
  EXPECT_EQ(errors[0], errors[1]);
}

// A compressed tar damaged in its stream ends the listing with an error and
// no tree, not a hang and not the items before the damage.
TEST(ArchiveListing, ADamagedCompressedTarReportsAnError) {
  const std::string bz2 = tw::testing::ReadFile(tw::testing::Fixture("x.tar.bz2"));
  std::string flipped = bz2;
  flipped[flipped.size() / 2] ^= 0x20;
  for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"cut.tar.bz2", bz2.substr(0, bz2.size() / 2)},
                                    {"flipped.tar.bz2", flipped}}) {
    SCOPED_TRACE(name);
    tw::testing::TempFolder dir;
    tw::testing::WriteFile(dir / name, bytes);
    ArchiveListing listing;
    Outcome out;
    listing.Start(tw::Utf8ToWideLossy(dir / name), F::BZip2, L"", out.Callbacks());
    ASSERT_TRUE(WaitFor(out.done));
    listing.Stop();
    EXPECT_NE(out.error, L"");
    EXPECT_TRUE(listing.Tree().entries.empty());
  }
}

// Stopping while a long compressed tar is read (64 MiB unpacked) joins the
// worker and its stream thread; the listing after it works.
TEST(ArchiveListing, StopWhileACompressedTarIsReadCancels) {
  for (int waitMs : {0, 5, 50}) {
    SCOPED_TRACE(waitMs);
    ArchiveListing listing;
    Outcome out;
    listing.Start(FixtureW("bomb.tar.bz2"), F::BZip2, L"", out.Callbacks());
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    listing.Stop();
    if (!out.done) EXPECT_TRUE(listing.Tree().entries.empty());
    else EXPECT_EQ(listing.Tree().itemsCount, 1u);
    Outcome again;
    listing.Start(FixtureW("x.tar.bz2"), F::BZip2, L"", again.Callbacks());
    ASSERT_TRUE(WaitFor(again.done));
    listing.Stop();
    EXPECT_EQ(again.error, L"");
    EXPECT_FALSE(listing.Tree().entries.empty());
  }
}

// A file the system will not open (none there, a folder) says why, in the
// system's words; a damaged one does not claim that.
TEST(ArchiveListing, AFileTheSystemWillNotOpenSaysWhy) {
  tw::testing::TempFolder dir;
  std::filesystem::create_directory(dir / "folder.zip");
  tw::testing::WriteFile(dir / "bad.zip", std::string("PK\x03\x04 truncated", 15));
  for (const auto& [name, reason] : {std::pair<const char*, int>{"missing.zip", ENOENT}, {"folder.zip", EISDIR},
                                     {"bad.zip", 0}}) {
    SCOPED_TRACE(name);
    ArchiveListing listing;
    Outcome out;
    listing.Start(dir.PathW() + L"/" + tw::Utf8ToWideLossy(name), F::Zip, L"", out.Callbacks());
    ASSERT_TRUE(WaitFor(out.done));
    listing.Stop();
    EXPECT_NE(out.error, L"");
    EXPECT_EQ(listing.OpenError(), reason ? CannotOpenText(tw::Utf8ToWideLossy(std::strerror(reason))) : L"");
  }
}

class EncryptedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::testing::WriteFile(dir / "secret.txt", "secret");
    tw::sevenzip::ArchiveCompressor c(F::SevenZip);
    c.Options().password = L"pw";
    c.Options().encryptHeaders = true;
    c.Compress({dir.PathW() + L"/secret.txt"}, Archive());
  }
  std::wstring Archive() const { return dir.PathW() + L"/locked.7z"; }
  tw::testing::TempFolder dir;
};

TEST_F(EncryptedNames, ClosingWhileThePasswordIsAskedDoesNotHang) {
  ArchiveListing listing;
  Outcome out;
  listing.Start(Archive(), F::SevenZip, L"", out.Callbacks());
  ASSERT_TRUE(WaitFor(out.asked));
  listing.Stop();  // nobody answers: the stop itself must end the wait
  EXPECT_FALSE(out.done);
  EXPECT_TRUE(listing.Tree().entries.empty());
}

TEST_F(EncryptedNames, TheAnsweredPasswordOpensTheListing) {
  ArchiveListing listing;
  std::atomic<bool> done{false};
  std::wstring error;
  ArchiveListing* self = &listing;
  listing.Start(Archive(), F::SevenZip, L"",
                {[self](std::uint64_t generation) { self->AnswerPassword(generation, L"pw"); },
                 [&](std::uint64_t, const std::wstring& e) {
                   error = e;
                   done = true;
                 }});
  ASSERT_TRUE(WaitFor(done));
  listing.Stop();
  EXPECT_EQ(error, L"");
  EXPECT_EQ(listing.Password(), L"pw");
  ASSERT_EQ(listing.Tree().entries.size(), 1u);
  EXPECT_EQ(listing.Tree().entries.begin()->second.name, L"secret.txt");
}

}  // namespace
