// The Office package engine on packages written here with real pictures:
// repacked output checked by python's zipfile, refusals, hostile names, a
// zip bomb, a stop during recompression; the job folders are gone after
// every job.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/core/text/FailCause.h"
#include "app/modules/documents/office/COfficeZipEngine.h"
#include "platform/base/TextCodec.h"
#include "tests/app/modules/documents/office/OfficeDocs.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/platform/image/ImageTestEnv.h"
#include "tests/support/TempHome.h"

using namespace tw::modules::documents;

namespace {

namespace fs = std::filesystem;

struct Report {
  int code;
  std::wstring message;
  std::wstring input;
};

class OfficeEngineTest : public TempHome {
 protected:
  void SetUp() override {
    twtest::ImageCacheDir();
    TempHome::SetUp();
    work = root / "work";
    fs::create_directories(work);
    engine.SetFailure([this](int code, const std::wstring& message, const std::wstring& input) {
      reports.push_back({code, message, input});
    });
    engine.SetJobProgress([this](double percent, int whole, int scale, const std::wstring&) {
      progress.push_back(percent);
      EXPECT_EQ(whole, static_cast<int>(percent));
      EXPECT_EQ(scale, 100);
    });
  }

  fs::path TempRoot() const { return root / "data" / "TWZip" / "tempOffice"; }
  // Runs one job into a reserved output, as the mission does.
  fs::path RunOne(const fs::path& source, const std::string& outName) {
    const fs::path output = work / "out" / outName;
    fs::create_directories(output.parent_path());
    Touch(output);
    EXPECT_TRUE(engine.AddJob(W(source), W(output)));
    engine.Run();
    return output;
  }

  fs::path work;
  COfficeZipEngine engine;
  std::vector<Report> reports;
  std::vector<double> progress;
};

TEST_F(OfficeEngineTest, RecompressesMediaPicturesOfEachKindAndKeepsEveryOtherPart) {
  const auto pictures = twtest::MakeOfficePictures(work / "pics");
  for (const std::string kind : {"docx", "xlsx", "pptx", "vsdx"}) {
    SCOPED_TRACE(kind);
    const fs::path source = work / ("report." + kind);
    twtest::MakeOfficeDoc(kind, source, pictures);
    const fs::path output = RunOne(source, "report." + kind);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(twtest::CheckOfficeOutput(source, output), "");
    EXPECT_LT(fs::file_size(output), fs::file_size(source));
    EXPECT_TRUE(twtest::ListTree(TempRoot()).empty());
    if (kind == "docx") {
      // LibreOffice's writer opens the repacked document.
      const fs::path pdfDir = work / "pdf";
      EXPECT_EQ(twtest::ConvertWithOffice(output, pdfDir), "");
      EXPECT_TRUE(fs::exists(pdfDir / "report.pdf"));
    }
  }
}

TEST_F(OfficeEngineTest, ReportsEachStepAndEachMediaFile) {
  // Two pictures, a GIF (left alone) and one more picture: four media files.
  auto pictures = twtest::MakeOfficePictures(work / "pics");
  pictures.push_back(work / "pics" / "zlast.jpg");
  twtest::WriteFixture(twtest::Fixture::kPhotoJpeg, pictures.back());
  const fs::path source = work / "four.docx";
  twtest::MakeOfficeDoc("docx", source, pictures);
  const fs::path gifBefore = pictures[2];
  const fs::path output = RunOne(source, "four.docx");
  EXPECT_EQ(progress, (std::vector<double>{1, 2, 5, 10, 30, 50, 70, 90, 90, 100}));
  EXPECT_EQ(twtest::CheckOfficeOutput(source, output), "");

  progress.clear();
  const fs::path bare = work / "bare.docx";
  twtest::MakeOfficeDoc("docx", bare);
  COfficeZipEngine second;
  second.SetJobProgress([this](double percent, int, int, const std::wstring&) { progress.push_back(percent); });
  fs::create_directories(work / "out2");
  ASSERT_TRUE(second.AddJob(W(bare), W(work / "out2" / "bare.docx")));
  second.Run();
  EXPECT_EQ(progress, (std::vector<double>{1, 2, 5, 10, 90, 100}));
  EXPECT_EQ(twtest::CheckOfficeOutput(bare, work / "out2" / "bare.docx"), "");
}

TEST_F(OfficeEngineTest, RefusesWhatIsNotAPlainPackage) {
  const auto pictures = twtest::MakeOfficePictures(work / "pics");
  twtest::MakeOfficeDoc("docx", work / "good.docx", pictures);
  const std::string good = twtest::ReadBytes(work / "good.docx");
  twtest::WriteBytes(work / "truncated.docx", good.substr(0, good.size() / 2));
  std::string flipped = good;
  for (std::size_t i = 30; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(~flipped[i]);
  twtest::WriteBytes(work / "flipped.docx", flipped);
  ASSERT_EQ(::mkfifo((work / "fifo.docx").c_str(), 0600), 0);
  struct Case {
    std::string kind;  // empty: made above
    std::string name;
    int code;          // 99: no report
  };
  const std::vector<Case> cases{
      {"plain-zip", "plain.docx", 99},
      {"ole-encryptioninfo", "encrypted.docx", kOfficeUnsupported},
      {"ole-encrytioninfo", "encrypted-misspelt.docx", kOfficeUnsupported},
      {"zip-encryptioninfo", "zip-encrypted.docx", kOfficeEncrypted},
      // How an office suite stores a document locked by a password.
      {"ole-encryptedpackage", "locked.docx", kOfficeEncrypted},
      {"zip-encrytioninfo", "zip-encrypted-misspelt.docx", kOfficeEncrypted},
      {"bomb", "bomb.docx", kOfficeUnsupported},
      {"", "fifo.docx", kOfficeUnsupported},
      {"", "missing.docx", kOfficeUnsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.kind.empty()) twtest::MakeOfficeDoc(c.kind, work / c.name, {});
    reports.clear();
    EXPECT_FALSE(engine.AddJob(W(work / c.name), W(work / "out.docx")));
    if (c.code == 99) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].code, c.code);
      EXPECT_FALSE(reports[0].message.empty());
      EXPECT_EQ(reports[0].input, W(work / c.name));
    }
  }
  // A damaged package either fails its check or its job, with a report that
  // says so in the user's words, never the archive library's English.
  for (const std::string name : {"truncated.docx", "flipped.docx"}) {
    SCOPED_TRACE(name);
    reports.clear();
    COfficeZipEngine damaged;
    damaged.SetFailure([this](int code, const std::wstring& m, const std::wstring& in) { reports.push_back({code, m, in}); });
    if (damaged.AddJob(W(work / name), W(work / "damaged-out" / name))) damaged.Run();
    ASSERT_FALSE(reports.empty());
    const std::wstring damagedText = tw::core::FailCauseSource(tw::core::FailCause::Damaged);
    for (const Report& r : reports)
      EXPECT_TRUE(r.message == damagedText || r.message == L"不支持该该文件压缩")
          << r.code << ": " << tw::WideToUtf8Lossy(r.message);
  }
  EXPECT_TRUE(twtest::ListTree(TempRoot()).empty());
}

// A folder or plain words under a document's name say what the other pages
// say of them.
TEST_F(OfficeEngineTest, InputsThatAreNoDocumentSayTheCauseEveryPageSays) {
  fs::create_directories(work / "folder.docx");
  std::ofstream(work / "notes.docx") << "Just some words, no document at all.\n";
  const struct {
    const char* name;
    tw::core::FailCause cause;
  } cases[] = {{"folder.docx", tw::core::FailCause::FileAccess}, {"notes.docx", tw::core::FailCause::Unreadable}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    EXPECT_FALSE(engine.AddJob(W(work / c.name), W(work / "out.docx")));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, tw::core::FailCauseSource(c.cause));
  }
}

TEST_F(OfficeEngineTest, RunRefusesAPackageThatLostItsParts) {
  reports.clear();
  COfficeZipEngine empty;
  empty.SetFailure([this](int code, const std::wstring& m, const std::wstring& in) { reports.push_back({code, m, in}); });
  empty.Run();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, kOfficeNoJobs);

  // Accepted, then replaced by a zip without any part folder before its run.
  reports.clear();
  const fs::path source = work / "changed.docx";
  twtest::MakeOfficeDoc("docx", source);
  ASSERT_TRUE(engine.AddJob(W(source), W(work / "changed-out.docx")));
  twtest::MakeOfficeDoc("plain-zip", source);
  engine.Run();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, kOfficeUnsupported);
  EXPECT_FALSE(fs::exists(work / "changed-out.docx"));
}

// A package whose entries climb out, are absolute or are links is no
// document an editor writes: refused before anything is unpacked, nothing
// written anywhere, the source untouched.
TEST_F(OfficeEngineTest, UnsafeNamesAndLinksAreRefusedBeforeUnpacking) {
  const auto pictures = twtest::MakeOfficePictures(work / "pics");
  const fs::path source = work / "unsafe.docx";
  const fs::path output = work / "out" / "unsafe.docx";
  for (const std::string kind : {"unsafe:../x.txt", "unsafe:word/../../x.txt", "unsafe:word/../x.txt",
                                 "unsafe:/x.txt", "unsafe:C:\\x.txt", "unsafe:\\x.txt", "unsafe:./word/x.xml",
                                 "unsafe:word//x.xml", "unsafe-link", "hostile"}) {
    SCOPED_TRACE(kind);
    twtest::MakeOfficeDoc(kind, source, pictures);
    const std::string bytes = twtest::ReadBytes(source);
    const auto before = twtest::ListTree(root);
    reports.clear();
    EXPECT_FALSE(engine.AddJob(W(source), W(output)));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, kOfficeUnsupported);
    EXPECT_EQ(twtest::ListTree(root), before);
    EXPECT_EQ(twtest::ReadBytes(source), bytes);
  }
  // Accepted, then replaced by an unsafe package before its run: refused
  // there too, before anything is unpacked.
  twtest::MakeOfficeDoc("docx", source, pictures);
  ASSERT_TRUE(engine.AddJob(W(source), W(output)));
  twtest::MakeOfficeDoc("hostile", source, pictures);
  const std::string bytes = twtest::ReadBytes(source);
  reports.clear();
  engine.Run();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().code, kOfficeUnsupported);
  EXPECT_FALSE(fs::exists(output));
  EXPECT_FALSE(fs::exists(root / "evil-parent.txt"));
  EXPECT_FALSE(fs::exists("/tmp/evil-absolute.txt"));
  EXPECT_TRUE(twtest::ListTree(TempRoot()).empty());
  EXPECT_EQ(twtest::ReadBytes(source), bytes);
}

// A relative output is taken from the current folder: its free space is
// known and the job runs.
TEST_F(OfficeEngineTest, RelativePathsAreTakenFromTheCurrentFolder) {
  twtest::MakeOfficeDoc("docx", work / "rel.docx", twtest::MakeOfficePictures(work / "pics"));
  const fs::path was = fs::current_path();
  fs::current_path(work);
  const bool added = engine.AddJob(L"rel.docx", L"out/rel.docx");
  if (added) engine.Run();
  fs::current_path(was);
  EXPECT_TRUE(added);
  EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : tw::WideToUtf8Lossy(reports[0].message));
  EXPECT_EQ(twtest::CheckOfficeOutput(work / "rel.docx", work / "out" / "rel.docx"), "");
}

TEST_F(OfficeEngineTest, StopDuringRecompressionRemovesTheJobFolderAndKeepsTheReservedOutput) {
  const auto pictures = twtest::MakeOfficePictures(work / "pics", 3);
  const fs::path source = work / "stop.docx";
  twtest::MakeOfficeDoc("docx", source, pictures);
  bool sawJobFolder = false;
  engine.SetJobProgress([&](double percent, int, int, const std::wstring&) {
    progress.push_back(percent);
    if (percent > 10 && percent < 90 && !engine.Stopped()) {
      const auto jobs = twtest::ListTree(TempRoot());
      sawJobFolder = !jobs.empty();
      if (!jobs.empty()) {
        struct stat st{};
        ASSERT_EQ(::stat((TempRoot() / jobs.front()).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
      }
      engine.Stop();
    }
  });
  const fs::path output = RunOne(source, "stop.docx");
  EXPECT_TRUE(sawJobFolder);
  EXPECT_LT(progress.back(), 90);
  EXPECT_TRUE(twtest::ListTree(TempRoot()).empty());
  ASSERT_TRUE(fs::exists(output));
  EXPECT_EQ(fs::file_size(output), 0u);
}

// Many pictures go through the pool at once: each is replaced or kept by
// its own size, every other part stays byte for byte, and the steps still
// rise one file at a time.
TEST_F(OfficeEngineTest, ManyPicturesAtOnceKeepEveryRule) {
  const auto pictures = twtest::MakeOfficePictures(work / "pics", 4);
  const fs::path source = work / "many.pptx";
  twtest::MakeOfficeDoc("pptx", source, pictures);
  const fs::path output = RunOne(source, "many.pptx");
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(twtest::CheckOfficeOutput(source, output), "");
  EXPECT_LT(fs::file_size(output), fs::file_size(source));
  ASSERT_EQ(progress.size(), 4 + pictures.size() + 2);
  for (std::size_t i = 1; i + 2 < progress.size(); ++i) EXPECT_LT(progress[i - 1], progress[i]) << i;
  EXPECT_EQ(progress[progress.size() - 3], 90);  // after the last file; then 90 once more and 100
  EXPECT_TRUE(twtest::ListTree(TempRoot()).empty());
}

TEST_F(OfficeEngineTest, AStopAmongManyPicturesLeavesNothing) {
  const auto pictures = twtest::MakeOfficePictures(work / "pics", 4);
  const fs::path source = work / "stopmany.docx";
  twtest::MakeOfficeDoc("docx", source, pictures);
  engine.SetJobProgress([&](double percent, int, int, const std::wstring&) {
    progress.push_back(percent);
    if (percent > 10 && percent < 90) engine.Stop();  // after the first file of twelve
  });
  const fs::path output = RunOne(source, "stopmany.docx");
  EXPECT_LT(progress.back(), 90);
  EXPECT_LT(progress.size(), 4 + pictures.size());
  EXPECT_TRUE(twtest::ListTree(TempRoot()).empty());
  ASSERT_TRUE(fs::exists(output));
  EXPECT_EQ(fs::file_size(output), 0u);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
