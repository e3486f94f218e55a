/*
 * Checks how Ghostscript's console text is read: integer prefixes, the "Processing pages" count,
 * "Page N" lines, and which error lines count as page or write failures. It also checks how
 * CGhostscriptRunner turns stdout lines into progress callbacks, answers polls once cancelled, and
 * converts wide text to UTF-8.
 */
#include "app/modules/documents/GhostscriptOutput.h"

#include <gtest/gtest.h>

#include "app/modules/documents/CGhostscriptRunner.h"

using namespace tw::modules::documents;

namespace {

TEST(GhostscriptOutput, AtoiPrefixReadsLikeAtoi) {
  // Expected rules: leading whitespace is skipped, one sign is taken, reading stops at the first
  // non-digit, no digits gives 0, and overflow clamps to the int limits.
  struct Case { const char* text; int want; } cases[] = {
      {"12", 12}, {"  12.", 12}, {"\t-3x", -3}, {"+7", 7}, {"", 0}, {"x1", 0}, {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (auto c : cases) EXPECT_EQ(AtoiPrefix(c.text), c.want) << c.text;
}

TEST(GhostscriptOutput, PageCountAndPageNumber) {
  // The page count is read case-insensitively. A page line only counts when "Page" starts the
  // line, so an indented one is rejected.
  EXPECT_EQ(ParseTotalPages("Processing pages 1 through 12.\n"), 12);
  EXPECT_EQ(ParseTotalPages("PROCESSING PAGES 1 THROUGH 3"), 3);
  EXPECT_FALSE(ParseTotalPages("Page 3\n").has_value());
  EXPECT_EQ(ParsePageNumber("Page 3\n"), 3);
  EXPECT_EQ(ParsePageNumber("page 10"), 10);
  EXPECT_FALSE(ParsePageNumber("  Page 3\n").has_value());
  EXPECT_FALSE(ParsePageNumber("Loading font\n").has_value());
  // Only errors about a page count. Repaired files, dangling references and a missing startxref
  // are treated as recoverable.
  EXPECT_TRUE(ReportsPageError("   **** Error: Page drawing error occurred.\n"));
  EXPECT_TRUE(ReportsPageError("   **** Error: Couldn't get page info.\n"));
  EXPECT_TRUE(ReportsPageError("   **** Error: page not found.\n"));
  // A dangling reference, in whole files too: read as null, nothing lost.
  EXPECT_FALSE(ReportsPageError("\tinvalid object number\n"));
  EXPECT_FALSE(ReportsPageError("   **** This file had errors that were repaired or ignored.\n"));
  EXPECT_FALSE(ReportsPageError("\tno startxref token found\n"));
  EXPECT_TRUE(ReportsWriteFailure("GPL Ghostscript 10.00.0: ERROR: ioerror (-12) on closing pdfwrite device.\n"));
  EXPECT_FALSE(ReportsWriteFailure("\terror reading a stream\n"));
}

// Defaulted equality lets a whole sequence of progress reports be compared in one expectation.
struct PageProgress {
  double percent;
  int page, total;
  bool operator==(const PageProgress&) const = default;
};

TEST(CGhostscriptRunner, OutputLinesGivePageProgress) {
  CGhostscriptRunner runner;
  std::vector<PageProgress> seen;
  runner.SetProgressCallback([&](double p, int page, int total) { seen.push_back({p, page, total}); });
  // Percent is page / total × 100: "Page 3" of 12 gives 25.0 and "Page 12" gives 100.0. The
  // indented "Page 4" line is not reported.
  runner.OnStdout("Page 1\n");  // no page count yet: nothing to report
  runner.OnStdout("Processing pages 1 through 12.\n");
  runner.OnStdout("Page 3\n");
  runner.OnStdout("   Page 4\n");
  // 8 is the length of "Page 12\n".
  EXPECT_EQ(runner.OnStdout("Page 12\n"), 8);
  EXPECT_EQ(runner.TotalPages(), 12);
  EXPECT_EQ(seen, (std::vector<PageProgress>{{25.0, 3, 12}, {100.0, 12, 12}}));
}

TEST(CGhostscriptRunner, PollTurnsNegativeOnCancel) {
  CGhostscriptRunner runner;
  // Polling returns 0 until the cancel flag is set, and -1 afterwards.
  EXPECT_EQ(runner.OnPoll(), 0);
  runner.SetCancelFlag();
  EXPECT_EQ(runner.OnPoll(), -1);
}

TEST(CGhostscriptRunner, ToUtf8ConvertsTheWholeText) {
  EXPECT_EQ(CGhostscriptRunner::ToUtf8(L"a ü 文"), "a \xC3\xBC \xE6\x96\x87");
  // The embedded null stays, so conversion follows the string's length rather than stopping at the
  // first terminator.
  EXPECT_EQ(CGhostscriptRunner::ToUtf8(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
