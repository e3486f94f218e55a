/*
 * Checks the image format table singleton against fixed expectations. It covers the row count, the
 * first and last extensions, unique ids with gaps, and upper-case names that match the extensions.
 * It also checks the read and write flags of sample formats, the sizes and id order of the
 * readable and writable subsets, the mode and quality display names, and the defaults of a fresh
 * compression parameter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <set>

#include "app/modules/imagegif/CiCmpsParam.h"
#include "app/modules/imagegif/CiImgFormatTable.h"

using namespace tw::modules::imagegif;

TEST(CiImgFormatTableTest, RowsIdsAndFlags) {
  const auto& rows = CiImgFormatTable::GetInstance().GetFormats();
  // With unique ids, 83 rows and a last id of 85 leave room for gaps; the three skipped ids are
  // checked after the row walk.
  ASSERT_EQ(rows.size(), 83u);
  EXPECT_EQ(rows.front().ext, L"aai");
  EXPECT_EQ(rows.back().ext, L"xpm");
  EXPECT_EQ(rows.back().id, 85);
  std::map<std::wstring, int> ids;
  std::set<int> seen;
  for (const auto& row : rows) {
    ids[row.ext] = row.id;
    EXPECT_FALSE(row.ext.empty());
    // set::insert gives false in its second member for an id already seen, so a duplicate fails
    // here and names the id.
    EXPECT_TRUE(seen.insert(row.id).second) << row.id;
    std::wstring upper = row.ext;
    for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    EXPECT_EQ(row.EXT, upper);
  }
  for (int skipped : {17, 40, 44}) EXPECT_EQ(seen.count(skipped), 0u);
  const std::pair<const wchar_t*, int> expected[] = {{L"dpx", 16}, {L"exr", 18}, {L"mtv", 39}, {L"orf", 41},
                                                     {L"pam", 43}, {L"pbm", 45}, {L"jpg", 28}, {L"bmp", 5},
                                                     {L"png", 56}, {L"gif", 23}};
  // ids is filled from every row, so an extension missing from the table reads as 0 through
  // operator[] and fails the match.
  for (const auto& [ext, id] : expected) EXPECT_EQ(ids[ext], id) << ext;

  const struct {
    const wchar_t* ext;
    int readable, writable;
  } flags[] = {{L"jpg", 1, 1}, {L"png", 1, 1}, {L"arw", 1, 0}, {L"svg", 1, 0}, {L"xcf", 1, 0},
               {L"brf", 0, 1}, {L"gif", 0, 0}, {L"webp", 1, 1}, {L"heic", 1, 0}};
  for (const auto& f : flags) {
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const CiImgFormat& r) { return r.ext == f.ext; });
    ASSERT_NE(it, rows.end()) << f.ext;
    EXPECT_EQ(it->readable, f.readable) << f.ext;
    EXPECT_EQ(it->writable, f.writable) << f.ext;
  }
  const auto writable = CiImgFormatTable::GetInstance().GetWritableFormats();
  const auto readable = CiImgFormatTable::GetInstance().GetReadableFormats();
  // Each size is 83 less the rows lacking that flag, giving 56 writable and 81 readable.
  EXPECT_EQ(writable.size(), 83u - 26u - 1u);
  EXPECT_EQ(readable.size(), 83u - 1u - 1u);
  // Only the writable list's order is checked: ascending by id.
  EXPECT_TRUE(std::is_sorted(writable.begin(), writable.end(),
                             [](const CiImgFormat& a, const CiImgFormat& b) { return a.id < b.id; }));
}

TEST(CiImgFormatTableTest, ModeAndQualityNames) {
  auto& table = CiImgFormatTable::GetInstance();
  EXPECT_EQ(table.GetModeName(0), L"Fast compression");
  EXPECT_EQ(table.GetModeName(1), L"Compress by ratio");
  EXPECT_EQ(table.GetModeName(2), L"Fixed pixel");
  EXPECT_EQ(table.GetModeName(3), L"Fixed size");
  // Out-of-range mode and quality indexes yield empty names rather than failing.
  EXPECT_EQ(table.GetModeName(7), L"");
  EXPECT_EQ(table.GetQualityName(0), L"Normal");
  EXPECT_EQ(table.GetQualityName(1), L"Maximum");
  EXPECT_EQ(table.GetQualityName(2), L"Original Quality");
  EXPECT_EQ(table.GetQualityName(-1), L"");
}

TEST(CiCmpsParamTest, Defaults) {
  const CiCmpsParam p;
  EXPECT_EQ(p.mode, 0);
  // A default parameter picks the jpg row, id 28, and mirrors its name, extension and id into
  // separate fields.
  EXPECT_EQ(p.format.id, 28);
  EXPECT_EQ(p.formatName, L"JPG");
  EXPECT_EQ(p.formatExt, L"jpg");
  EXPECT_EQ(p.formatId, 28);
  EXPECT_EQ(p.outputType, 0);
  EXPECT_EQ(p.fast_quality, 0);
  EXPECT_EQ(p.ratio_quality, 30);
  EXPECT_DOUBLE_EQ(p.ratio_size, 1.0);
  EXPECT_EQ(p.pixel_width, 100);
  EXPECT_EQ(p.pixel_height, 100);
  EXPECT_EQ(p.filesize, 204800u);
}
