/*
 * Maps error codes to the message text an ArchiveError carries, and maps the library's per-item
 * operation results to error codes. ResultError picks the Test or Extract variant of each code
 * from the test flag. ArchiveError's constructor passes ErrorMessage's text to std::runtime_error,
 * so what() returns that text.
 */
#include "platform/sevenzip/ArchiveError.h"

#include "platform/sevenzip/library/SevenZipAbi.h"

namespace tw::sevenzip {

const char* ErrorMessage(ErrorCode code) {
  // The switch has no default, so a compiler can warn when a code lacks a case; values outside the
  // named codes fall through to the text after it.
  switch (code) {
    case ErrorCode::LibraryLoadFailed: return "Failed to load the 7-zip library";
    case ErrorCode::CreateObjectMissing: return "Failed to get CreateObject function";
    case ErrorCode::UnsupportedFormat: return "Unsupported archive format";
    case ErrorCode::CannotOpenFile: return "Could not open the archive: Cannot open the file";
    case ErrorCode::OpenFailed: return "Could not open the archive: The file is damaged or is not an archive";
    case ErrorCode::OpenWrongPassword: return "Could not open the archive: Wrong password?";
    case ErrorCode::PasswordNotDefined: return "Password is not defined";
    case ErrorCode::ExtractDataError: return "Failed to extract the archive: Data Error: 未指定的错误";
    case ErrorCode::ExtractWrongPassword: return "Failed to extract the archive: Wrong password?";
    case ErrorCode::ExtractUnsupportedMethod: return "Failed to extract the archive: Unsupported method.";
    // Some Extract and Test codes share one text: UnexpectedEnd, Unavailable and HeadersError.
    // Only the code tells an extraction from a test.
    case ErrorCode::ExtractUnexpectedEnd: return "Could not open the archive: Unexpected end of data.";
    case ErrorCode::ExtractUnavailable: return "Could not open the archive: Data is not available.";
    case ErrorCode::ExtractHeadersError: return "Could not open the archive: Headers error.";
    case ErrorCode::ExtractFailed: return "Failed to extract the archive";
    case ErrorCode::TestDataError: return "Failed to test the archive: Data error.";
    case ErrorCode::TestWrongPassword: return "Failed to test the archive: Wrong password?";
    case ErrorCode::TestUnsupportedMethod: return "Failed to test the archive: Unsupported method.";
    case ErrorCode::TestUnexpectedEnd: return "Could not open the archive: Unexpected end of data.";
    case ErrorCode::TestUnavailable: return "Could not open the archive: Data is not available.";
    case ErrorCode::TestHeadersError: return "Could not open the archive: Headers error.";
    case ErrorCode::TestFailed: return "Failed to test the archive";
    case ErrorCode::UnsafeItem: return "Failed to extract the archive: An item cannot be written safely.";
    case ErrorCode::DiskFull: return "Failed to extract the archive: There is not enough space on the disk.";
    case ErrorCode::WriteFailed: return "Failed to extract the archive: Cannot write the file.";
    case ErrorCode::CannotCreateItem: return "Failed to extract the archive: Cannot create a file.";
    case ErrorCode::ItemLargerThanDeclared: return "Failed to extract the archive: An item is larger than declared.";
    case ErrorCode::CannotCreateOutputFolder: return "Failed to extract the archive: Cannot create the output folder.";
    case ErrorCode::Aborted: return "Operation aborted";
    case ErrorCode::IndexOutOfRange: return "Item index out of range";
    case ErrorCode::CannotReadSource: return "参数错误: Cannot read a file to compress.";
    case ErrorCode::SeveralFilesNotAllowed: return "Failed to compress: This format holds only one file.";
    case ErrorCode::CannotCreateArchive: return "参数错误: Cannot create the archive file.";
    case ErrorCode::VolumeExists: return "参数错误: A volume of this name exists already.";
    case ErrorCode::BadCompressionSetting: return "Failed to compress: Invalid compression setting.";
    case ErrorCode::CompressFailed: return "Failed to compress";
    case ErrorCode::CompressDiskFull: return "参数错误: 系统无法打开指定的设备或文件 (no space left on the disk)";
  }
  // Reached only for a value that matches none of the named codes, e.g. an integer cast to
  // ErrorCode.
  return "Unknown archive error";
}

ErrorCode ResultError(std::int32_t result, bool test, bool encrypted) {
  switch (result) {
    // Every case returns the Test variant when test is set, and the Extract variant otherwise.
    case abi::kResultUnsupportedMethod:
      return test ? ErrorCode::TestUnsupportedMethod : ErrorCode::ExtractUnsupportedMethod;
    // A CRC error takes the same path as a data error: for an encrypted item both become a
    // wrong-password code, otherwise a data-error code.
    case abi::kResultDataError:
    case abi::kResultCrcError:
      // A damaged encrypted item almost always means a wrong password; a
      // checksum mismatch is damaged data like any other.
      if (encrypted) return test ? ErrorCode::TestWrongPassword : ErrorCode::ExtractWrongPassword;
      return test ? ErrorCode::TestDataError : ErrorCode::ExtractDataError;
    case abi::kResultWrongPassword: return test ? ErrorCode::TestWrongPassword : ErrorCode::ExtractWrongPassword;
    case abi::kResultUnavailable: return test ? ErrorCode::TestUnavailable : ErrorCode::ExtractUnavailable;
    case abi::kResultUnexpectedEnd: return test ? ErrorCode::TestUnexpectedEnd : ErrorCode::ExtractUnexpectedEnd;
    case abi::kResultHeadersError: return test ? ErrorCode::TestHeadersError : ErrorCode::ExtractHeadersError;
    // Any result not listed above becomes the generic failure for the operation.
    default: return test ? ErrorCode::TestFailed : ErrorCode::ExtractFailed;
  }
}

// The message is fixed at construction, while code_ keeps the code for callers to branch on.
ArchiveError::ArchiveError(ErrorCode code) : std::runtime_error(ErrorMessage(code)), code_(code) {}

}  // namespace tw::sevenzip
