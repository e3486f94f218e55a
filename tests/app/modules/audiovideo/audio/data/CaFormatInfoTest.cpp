/*
 * Exercises the format table behind CaFormatInfo and the way CaConvertParams picks an output row
 * and its setting texts. FromId copies a row from the table, or returns an empty row with id
 * kCaFormatNone when the id is unknown. ResolveOutputFormat keeps the source's format when the
 * chosen format is keep-source and the source can be written; otherwise it falls back to MP3.
 */
#include <gtest/gtest.h>

#include "app/modules/audiovideo/audio/data/CaConvertParams.h"
#include "app/modules/audiovideo/audio/data/CaFormatInfo.h"

using namespace tw::modules::audiovideo;

TEST(CaFormatInfo, LookUpsCopyRowsAndMissesGiveTheEmptyRow) {
  // The keep-source row has no extension or choices of its own and is offered only as an output.
  const CaFormatInfo keep = CaFormatInfo::FromId(kCaFormatKeepSource);
  EXPECT_EQ(keep.extension, L"");
  EXPECT_EQ(keep.isInput, 0);
  EXPECT_EQ(keep.isOutput, 1);
  EXPECT_TRUE(keep.choices.empty());
  // Row 7 (m4b) can be read but not written.
  const CaFormatInfo m4b = CaFormatInfo::FromId(7);
  EXPECT_EQ(m4b.extension, L"m4b");
  EXPECT_EQ(m4b.isInput, 1);
  EXPECT_EQ(m4b.isOutput, 0);
  // Ids below and above the table both give the empty row, with neither flag set.
  for (int id : {-1, 99}) {
    const CaFormatInfo none = CaFormatInfo::FromId(id);
    EXPECT_EQ(none.id, kCaFormatNone);
    EXPECT_EQ(none.isInput + none.isOutput, 0);
    EXPECT_TRUE(none.displayName.empty());
  }
  // Neither an input-only row nor keep-source has an encoder name.
  EXPECT_EQ(CaFormatInfo::EncoderName(7), nullptr);
  EXPECT_EQ(CaFormatInfo::EncoderName(kCaFormatKeepSource), nullptr);
}

TEST(CaFormatInfo, InputRowsRunFromMp3ToSacd) {
  const auto rows = CaFormatInfo::GetInputRows();
  // The input rows are returned in table order: 27 of them, from mp3 to sacd.
  ASSERT_EQ(rows.size(), 27u);
  EXPECT_EQ(rows.front().extension, L"mp3");
  EXPECT_EQ(rows.back().extension, L"sacd");
}

TEST(CaFormatInfo, TwinRowsShareTheirChoices) {
  // Rows 4 and 0, and rows 6 and 5, return equal option values.
  EXPECT_EQ(CaFormatInfo::GetOptionValues(CaFormatInfo::FromId(4)), CaFormatInfo::GetOptionValues(CaFormatInfo::FromId(0)));
  EXPECT_EQ(CaFormatInfo::GetOptionValues(CaFormatInfo::FromId(6)), CaFormatInfo::GetOptionValues(CaFormatInfo::FromId(5)));
  // FLAC's option values are the five levels 2, 4, 6, 8 and 12.
  EXPECT_EQ(CaFormatInfo::GetOptionValues(CaFormatInfo::FromId(kCaFormatFlac)), (std::vector<double>{2, 4, 6, 8, 12}));
  EXPECT_EQ(CaFormatInfo::FromId(0).choices.size(), 18u);
}

// Every output row this FFmpeg build can encode is offered with its rates;
// AMR's encoder is missing, so AMR is read but converted to MP3.
TEST(CaFormatInfo, OnlyRowsWithAnEncoderAreOfferedAsOutput) {
  // Each listed id has its output flag set and at least one sample rate.
  for (int id : {0, 1, 2, 3, 4, 5, 6, 8, 10}) {
    const CaFormatInfo row = CaFormatInfo::FromId(id);
    EXPECT_EQ(row.isOutput, 1) << id;
    EXPECT_FALSE(row.sampleRates.empty()) << id;
  }
  const CaFormatInfo amr = CaFormatInfo::FromId(9);
  EXPECT_EQ(amr.isInput, 1);
  EXPECT_EQ(amr.isOutput, 0);
  CaConvertParams keep;
  keep.format = CaFormatInfo::FromId(kCaFormatKeepSource);
  // AMR cannot be written, so keep-source turns an AMR source into MP3.
  EXPECT_EQ(keep.ResolveOutputFormat(9).id, kCaFormatMp3);
}

TEST(CaConvertParams, DefaultsAndTheOutputRowOfEachSource) {
  // A default-built object selects mode 0, MP3, a quality of 256 and size step 8.
  const CaConvertParams p;
  EXPECT_EQ(p.type, 0);
  EXPECT_EQ(p.format.id, kCaFormatMp3);
  EXPECT_EQ(p.outputType, 0);
  EXPECT_EQ(p.quality_audio, 256.0);
  EXPECT_EQ(p.type_compress_size, 8);

  CaConvertParams keep;
  keep.format = CaFormatInfo::FromId(kCaFormatKeepSource);
  struct Case {
    int source;
    int output;
  } cases[] = {{kCaFormatOgg, kCaFormatOgg}, {kCaFormatApe, kCaFormatMp3}, {kCaFormatNone, kCaFormatMp3}, {10, 10}};
  for (const Case& c : cases) EXPECT_EQ(keep.ResolveOutputFormat(c.source).id, c.output) << c.source;
  CaConvertParams none;
  // Id 99 gives the empty row, which is not keep-source, so even an OGG source resolves to MP3.
  none.format = CaFormatInfo::FromId(99);
  EXPECT_EQ(none.ResolveOutputFormat(kCaFormatOgg).id, kCaFormatMp3);
}

TEST(CaConvertParams, SettingTextsAndTheStrengthOfEachMode) {
  EXPECT_EQ(CaConvertParams::GetModeText(1), L"按大小压缩");
  EXPECT_EQ(CaConvertParams::GetSizeText(0), L"原大小10%");
  // Size index 9 is past the table and gives an empty text.
  EXPECT_EQ(CaConvertParams::GetSizeText(9), L"");
  EXPECT_EQ(CaConvertParams::GetSizeText(9), L"");
  CaConvertParams p;
  // In mode 0 the strength text comes from the compression level.
  p.type_compress_level = 2;
  EXPECT_EQ(p.GetStrengthText(), L"极限压缩");
  // In mode 1 it is the size text of type_compress_size, so index 4 gives the 50% text.
  p.type = 1;
  p.type_compress_size = 4;
  EXPECT_EQ(p.GetStrengthText(), L"原大小50%");
  // Mode 3 has no strength text.
  p.type = 3;
  EXPECT_EQ(p.GetStrengthText(), L"");
}
