/*
 * Checks that CreateSAAnalysis chooses a reader from the file name's extension, regardless of
 * case, and returns null for other names and for a null path. A reader it returns must report its
 * type, "wav" as the output extension, and an empty message. A CDA stub gets a reader only when
 * the file can be read as a valid stub, so a missing, corrupt, short or pipe stub yields null.
 */
#include "app/engine/readers/ISAAnalysis.h"
#include "tests/app/engine/readers/ReaderFixtures.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tw::engine;

namespace {

struct FactoryCase {
  const char* name;
  int type;  // 0: no reader
};

class SAAnalysisFactory : public testing::TestWithParam<FactoryCase> {};

TEST_P(SAAnalysisFactory, PicksTheReaderByExtension) {
  const FactoryCase c = GetParam();
  twtest::TempDir dir;
  // The directory "a.b" makes "a.b/song" a path whose only dot lies outside the file name, and it
  // must get no reader.
  mkdir((dir / "a.b").c_str(), 0700);
  const std::string path = dir / c.name;
  std::unique_ptr<ISAAnalysis> reader = CreateSAAnalysis(path.c_str());
  if (c.type == 0) {
    EXPECT_EQ(reader, nullptr) << c.name;
    return;
  }
  ASSERT_NE(reader, nullptr) << c.name;
  EXPECT_EQ(reader->GetType(), c.type);
  EXPECT_STREQ(reader->GetOutExt(), "wav");
  EXPECT_STREQ(reader->GetMessage(), "");
}

// ".mid" gives type 9 whatever its case, and ".Ape" type 6; ".midi", ".flac" and no extension give
// none, and "missing.cda" gives none because the stub cannot be read.
INSTANTIATE_TEST_SUITE_P(Names, SAAnalysisFactory,
                         testing::Values(FactoryCase{"SONG.MID", 9}, FactoryCase{"song.mid", 9},
                                         FactoryCase{"song.midi", 0}, FactoryCase{"a.b/song", 0},
                                         FactoryCase{"x.Ape", 6}, FactoryCase{"t.flac", 0},
                                         FactoryCase{"missing.cda", 0}));

TEST(SAAnalysisFactoryStubs, CdaStubsAreCheckedBeforeAReaderIsGiven) {
  twtest::TempDir dir;
  twtest::WriteFile(dir / "good.cda", readerfix::CdaStub(1));
  std::string bad = readerfix::CdaStub(1);
  bad[0] = 'X';
  twtest::WriteFile(dir / "bad.cda", bad);
  // Cut to 20 bytes, shorter than the 44-byte stub.
  twtest::WriteFile(dir / "short.cda", readerfix::CdaStub(1).substr(0, 20));
  ASSERT_EQ(mkfifo((dir / "pipe.cda").c_str(), 0600), 0);
  std::unique_ptr<ISAAnalysis> good = CreateSAAnalysis((dir / "good.cda").c_str());
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->GetType(), 5);
  for (const char* name : {"bad.cda", "short.cda", "pipe.cda"}) {
    EXPECT_EQ(CreateSAAnalysis((dir / name).c_str()), nullptr) << name;
  }
  EXPECT_EQ(CreateSAAnalysis(nullptr), nullptr);
}

}  // namespace
