// The page count a written PDF states at its end, on Ghostscript's own
// output and on that output cut short.
#include "app/modules/documents/PdfOutputCheck.h"

#include <gtest/gtest.h>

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

}  // namespace
