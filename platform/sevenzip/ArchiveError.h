#pragma once
// The one exception of the 7-Zip front: a code of ours and a message taken
// from a fixed table keyed by that code. Archive jobs match on these texts,
// so they never change and never carry variable parts. Some carry the
// system texts the jobs look for ("参数错误" at the start of a compression
// failure about a file, "系统无法打开指定的设备或文件" for a full disk while
// compressing, "Data Error: 未指定的错误" for damaged data while extracting,
// "Could not open the archive:" for damaged or missing volumes), so each
// failure reaches the user as the job's matching text.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tw::sevenzip {

enum class ErrorCode : int {
  LibraryLoadFailed = 1,
  CreateObjectMissing,
  UnsupportedFormat,
  CannotOpenFile,
  OpenFailed,
  OpenWrongPassword,
  PasswordNotDefined,
  ExtractDataError,
  ExtractWrongPassword,
  ExtractUnsupportedMethod,
  ExtractUnexpectedEnd,
  ExtractUnavailable,
  ExtractHeadersError,
  ExtractFailed,
  TestDataError,
  TestWrongPassword,
  TestUnsupportedMethod,
  TestUnexpectedEnd,
  TestUnavailable,
  TestHeadersError,
  TestFailed,
  UnsafeItem,
  DiskFull,
  WriteFailed,
  CannotCreateItem,
  ItemLargerThanDeclared,
  CannotCreateOutputFolder,
  Aborted,
  IndexOutOfRange,
  CannotReadSource,
  SeveralFilesNotAllowed,
  CannotCreateArchive,
  VolumeExists,
  BadCompressionSetting,
  CompressFailed,
  CompressDiskFull,
};

// The fixed text of a code.
const char* ErrorMessage(ErrorCode code);

// The failure of an item whose extraction (test: its test) the library
// ended with this operation result; encrypted: the item is.
ErrorCode ResultError(std::int32_t result, bool test, bool encrypted);

class ArchiveError : public std::runtime_error {
 public:
  explicit ArchiveError(ErrorCode code);
  ErrorCode Code() const { return code_; }
  int CodeValue() const { return static_cast<int>(code_); }

 private:
  ErrorCode code_;
};

}  // namespace tw::sevenzip
