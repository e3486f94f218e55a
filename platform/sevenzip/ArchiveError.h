#pragma once
// The one exception of the 7-Zip front: a code of ours and a message taken
// from a fixed table keyed by that code. Archive jobs match on these texts,
// so they never change and never carry variable parts.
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
};

// The fixed text of a code.
const char* ErrorMessage(ErrorCode code);

class ArchiveError : public std::runtime_error {
 public:
  explicit ArchiveError(ErrorCode code);
  ErrorCode Code() const { return code_; }
  int CodeValue() const { return static_cast<int>(code_); }

 private:
  ErrorCode code_;
};

}  // namespace tw::sevenzip
