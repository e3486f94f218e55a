// Whether a PDF still has its end: whole files of every layout keep it,
// with bytes around them too; files cut short, or whose last update was
// cut, do not.
#include "app/modules/documents/PdfSourceEnd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/app/modules/documents/pdf/PdfSamples.h"

using namespace tw::modules::documents;

namespace {

bool EndLeadsToXref(const std::string& pdf) { return PdfEndLeadsToXref(PdfBytes::OfText(pdf)); }

std::string Cut(const std::string& pdf, std::size_t bytesGone) { return pdf.substr(0, pdf.size() - bytesGone); }

TEST(PdfSourceEnd, WholeFilesOfEveryLayoutKeepTheirEndAndCutOnesLackIt) {
  const twtest::PagedPdf paged = twtest::MakePagedPdf(3, false);
  const std::string& plain = paged.bytes;
  const std::string updated = twtest::WithUpdate(plain);
  const std::string packed = twtest::WithObjectStreams(paged);
  std::string wrongOffset = plain;
  const std::size_t offsetAt = wrongOffset.rfind("startxref") + 10;
  wrongOffset[offsetAt + 1] = wrongOffset[offsetAt + 1] == '9' ? '0' : static_cast<char>(wrongOffset[offsetAt + 1] + 1);
  const struct {
    const char* name;
    std::string pdf;
    bool whole;
  } cases[] = {
      {"plain", plain, true},
      {"bytes before the header", "some junk line\n" + plain, true},
      {"garbage after the end", plain + "garbage\n", true},
      {"kilobytes of garbage after the end", plain + std::string(3000, 'g'), true},
      {"no end of file marker", plain.substr(0, plain.rfind("%%EOF")), true},
      {"cut inside the end of file marker", Cut(plain, 3), true},
      {"an update", updated, true},
      {"object streams", packed, true},
      {"object streams after bytes before the header", "junk\n" + packed, true},
      {"last 10 bytes gone", Cut(plain, 10), false},
      {"last 40 bytes gone", Cut(plain, 40), false},
      {"first 99 %", plain.substr(0, plain.size() * 99 / 100), false},
      {"cut before the table", plain.substr(0, paged.offsets.back()), false},
      {"offset of the table wrong", wrongOffset, false},
      {"object streams, last 10 bytes gone", Cut(packed, 10), false},
      {"object streams, last 40 bytes gone", Cut(packed, 40), false},
      // The first version's end is still there, but the update that
      // followed it has lost its own.
      {"an update, last 40 bytes gone", Cut(updated, 40), false},
      {"an update, cut before its table", updated.substr(0, updated.rfind("xref\n")), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EndLeadsToXref(c.pdf), c.whole) << c.name;
}

TEST(PdfSourceEnd, FilesAreReadWhereTheyAreAndAMissingOneHasNoEnd) {
  twtest::TempDir dir;
  const std::string whole = twtest::MakePagedPdf(2, false).bytes;
  twtest::WriteFile(dir / "whole.pdf", whole);
  twtest::WriteFile(dir / "cut.pdf", Cut(whole, 40));
  EXPECT_TRUE(PdfFileEndLeadsToXref(dir / "whole.pdf"));
  EXPECT_FALSE(PdfFileEndLeadsToXref(dir / "cut.pdf"));
  // A document reached through a link is read as any reader reads it.
  ASSERT_EQ(::symlink((dir / "whole.pdf").c_str(), (dir / "link.pdf").c_str()), 0);
  EXPECT_TRUE(PdfFileEndLeadsToXref(dir / "link.pdf"));
  EXPECT_FALSE(PdfFileEndLeadsToXref(dir / "missing.pdf"));
  EXPECT_FALSE(PdfFileEndLeadsToXref(dir.Path()));
}

}  // namespace
