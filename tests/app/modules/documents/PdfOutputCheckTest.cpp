// The page count a written PDF states at its end, on Ghostscript's own
// output and on that output cut short.
#include "app/modules/documents/PdfOutputCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "tests/app/modules/documents/pdf/PdfSamples.h"

using namespace tw::modules::documents;

namespace {

TEST(PdfOutputCheck, AWholeFileGivesItsPagesAndACutOneNothing) {
  twtest::TempDir dir;
  const std::string path = dir.Path() + "/many.pdf";
  ASSERT_TRUE(twtest::MakePdf(twtest::kManyPagesPs, path));
  const std::string whole = twtest::ReadFile(path);
  EXPECT_EQ(WrittenPdfPageCountInFile(path), 40);
  EXPECT_EQ(WrittenPdfPageCount(twtest::TinyPdf()), 1);
  EXPECT_EQ(WrittenPdfPageCountInFile(dir.Path() + "/missing.pdf"), std::nullopt);

  const std::size_t table = whole.rfind("\nxref") + 1;
  for (const std::size_t keep : {std::size_t{0}, whole.size() / 2, table, table + 30, whole.size() - 8,
                                 whole.size() - 2}) {
    SCOPED_TRACE(keep);
    EXPECT_EQ(WrittenPdfPageCount(whole.substr(0, keep)), std::nullopt);
  }
  EXPECT_EQ(WrittenPdfPageCount(whole + "x"), std::nullopt);
  std::string wrongTable = whole;
  wrongTable[table] = 'y';
  EXPECT_EQ(WrittenPdfPageCount(wrongTable), std::nullopt);
}

// A page tree whose count comes after a long list of pages: the check reads
// the file a piece at a time, and the count is found wherever a piece ends.
TEST(PdfOutputCheck, TheCountIsFoundAfterAPageListLongerThanAPiece) {
  for (std::size_t pad = 65400; pad < 65600; pad += 7) {
    SCOPED_TRACE(pad);
    std::string pdf = "%PDF-1.7\n";
    const std::size_t catalog = pdf.size();
    pdf += "1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n";
    const std::size_t pages = pdf.size();
    pdf += "2 0 obj\n<</Type/Pages/Kids[" + std::string(pad, ' ') + "]/Count 123456>>\nendobj\n";
    char entries[64];
    std::snprintf(entries, sizeof entries, "%010zu 00000 n \n%010zu 00000 n \n", catalog, pages);
    const std::size_t table = pdf.size();
    pdf += std::string("xref\n0 3\n0000000000 65535 f \n") + entries + "trailer\n<</Size 3/Root 1 0 R>>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    EXPECT_EQ(WrittenPdfPageCount(pdf), 123456);
  }
}

// A file that becomes shorter while it is checked reads short: the check
// fails, and the program goes on (a mapped file would end it with a signal).
TEST(PdfOutputCheck, AFileCutWhileItIsReadFailsTheCheck) {
  twtest::TempDir dir;
  const std::string path = dir / "many.pdf";
  ASSERT_TRUE(twtest::MakePdf(twtest::kManyPagesPs, path));
  const PdfBytes file = PdfBytes::OfFile(path, PdfBytes::Links::Refuse);
  ASSERT_TRUE(file.Readable());
  EXPECT_EQ(WrittenPdfPageCount(file), 40);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(file.Size() / 2)), 0);
  EXPECT_EQ(WrittenPdfPageCount(file), std::nullopt);
}

// Only the writer's own file is checked: not a link in its place, not a pipe.
TEST(PdfOutputCheck, NoLinkOrPipeIsTakenForTheOutput) {
  twtest::TempDir dir;
  twtest::WriteFile(dir / "whole.pdf", twtest::TinyPdf());
  ASSERT_EQ(WrittenPdfPageCountInFile(dir / "whole.pdf"), 1);
  ASSERT_EQ(::symlink((dir / "whole.pdf").c_str(), (dir / "link.pdf").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  EXPECT_EQ(WrittenPdfPageCountInFile(dir / "link.pdf"), std::nullopt);
  EXPECT_EQ(WrittenPdfPageCountInFile(dir / "pipe.pdf"), std::nullopt);
}

}  // namespace
