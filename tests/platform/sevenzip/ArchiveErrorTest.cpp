/*
 * Pins the text ErrorMessage gives for each ErrorCode, since callers sort failures by matching
 * prefixes and substrings of it, and checks that ArchiveError carries both the code and its text.
 */
#include "platform/sevenzip/ArchiveError.h"

#include <string>

#include <gtest/gtest.h>

namespace tw::sevenzip {
namespace {

// Wraps ErrorMessage in a std::string so the checks below can search it.
std::string Text(ErrorCode code) { return ErrorMessage(code); }
bool Contains(ErrorCode code, const std::string& part) { return Text(code).find(part) != std::string::npos; }
// rfind from position 0 can only match at the start, so this is a prefix test.
bool StartsWith(ErrorCode code, const std::string& head) { return Text(code).rfind(head, 0) == 0; }

// The archive jobs turn these texts into the user's messages by matching on
// them; each failure must land in its row.
TEST(ArchiveErrorTest, ExtractionTextsLandInTheJobsRows) {
  EXPECT_EQ(Text(ErrorCode::OpenWrongPassword), "Could not open the archive: Wrong password?");
  EXPECT_TRUE(Contains(ErrorCode::PasswordNotDefined, "Password is not defined"));
  EXPECT_EQ(Text(ErrorCode::TestDataError), "Failed to test the archive: Data error.");
  EXPECT_TRUE(Contains(ErrorCode::ExtractDataError, "Data Error: 未指定的错误"));
  for (ErrorCode code : {ErrorCode::CannotOpenFile, ErrorCode::OpenFailed, ErrorCode::ExtractUnexpectedEnd,
                         ErrorCode::ExtractUnavailable, ErrorCode::ExtractHeadersError, ErrorCode::TestUnexpectedEnd})
    EXPECT_TRUE(Contains(code, "Could not open the archive:")) << Text(code);
  // A wrong password met during extraction must not fall into the open-failure row.
  EXPECT_FALSE(Contains(ErrorCode::ExtractWrongPassword, "Could not open the archive:"));
}

TEST(ArchiveErrorTest, CompressionTextsLandInTheJobsRows) {
  for (ErrorCode code : {ErrorCode::CannotReadSource, ErrorCode::CannotCreateArchive, ErrorCode::VolumeExists}) {
    EXPECT_TRUE(StartsWith(code, "参数错误")) << Text(code);
    // These three codes share their leading text with CompressDiskFull but lack its second phrase,
    // which keeps them out of the disk-full row.
    EXPECT_FALSE(Contains(code, "系统无法打开指定的设备或文件")) << Text(code);
  }
  EXPECT_TRUE(StartsWith(ErrorCode::CompressDiskFull, "参数错误"));
  EXPECT_TRUE(Contains(ErrorCode::CompressDiskFull, "系统无法打开指定的设备或文件"));
  EXPECT_FALSE(Contains(ErrorCode::SeveralFilesNotAllowed, "参数错误"));
}

TEST(ArchiveErrorTest, ExceptionCarriesCodeAndText) {
  const ArchiveError error(ErrorCode::Aborted);
  EXPECT_EQ(error.Code(), ErrorCode::Aborted);
  // CodeValue is the enum's integer value.
  EXPECT_EQ(error.CodeValue(), static_cast<int>(ErrorCode::Aborted));
  EXPECT_STREQ(error.what(), "Operation aborted");
}

}  // namespace
}  // namespace tw::sevenzip
