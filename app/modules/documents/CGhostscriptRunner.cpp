#include "CGhostscriptRunner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "GhostscriptArgs.h"
#include "GhostscriptOutput.h"
#include "PdfGroupSpaces.h"
#include "PdfOutputCheck.h"
#include "PdfSourceEnd.h"
#include "app/core/text/FailCause.h"
#include "app/modules/documents/LockedDocument.h"
#include "app/modules/documents/PlainFile.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/PathText.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"
#include "platform/ghostscript/CGhostscriptProcess.h"

using namespace tw::core;

namespace tw::modules::documents {

namespace {

// How often a run looks at the cancel flag while the helper is quiet.
constexpr int kPollMs = 50;

void DeleteIfPresent(const std::wstring& path) {
  if (PathExists(path))
    if (auto os = ToOsPath(path)) ::unlink(os->c_str());
}

// Enough of the start of the file for the interpreter's PDF test, which
// skips leading blanks and then looks at one kilobyte. Empty for anything but
// a regular file: opened without waiting, so a FIFO in a PDF's place cannot
// hold the run (nor be handed to the interpreter).
std::string ReadHead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  std::string head;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    head.resize(4096);
    std::size_t got = 0;
    while (got < head.size()) {
      const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    head.resize(got);
  }
  ::close(fd);
  return head;
}

}  // namespace

std::string CGhostscriptRunner::ToUtf8(const std::wstring& text) { return tw::WideToUtf8Strict(text).value_or(""); }

int CGhostscriptRunner::OnStdout(std::string_view text) {
  if (auto total = ParseTotalPages(text)) {
    totalPages_ = *total;
    pagesAnnounced_ = true;
  }
  Watch(text);
  if (auto page = ParsePageNumber(text); page && progress_ && totalPages_ > 0) {
    // Single precision, as the page display has always computed it.
    const float percent = static_cast<float>(*page) / static_cast<float>(totalPages_) * 100.0f;
    progress_(static_cast<double>(percent), *page, totalPages_);
  }
  return static_cast<int>(text.size());
}

int CGhostscriptRunner::OnStderr(std::string_view text) {
  Watch(text);
  return static_cast<int>(text.size());
}

void CGhostscriptRunner::Watch(std::string_view text) {
  if (ReportsPageError(text)) pageLost_ = true;
  if (ReportsWriteFailure(text)) writeFailed_ = true;
}

int CGhostscriptRunner::OnPoll() const { return cancel_.load() ? -1 : 0; }

void CGhostscriptRunner::Fail(int code, const std::wstring& message, const std::wstring& inputPath,
                              const std::wstring& outputPath) {
  DeleteIfPresent(outputPath);
  if (failure_) failure_(code, message, inputPath);
}

void CGhostscriptRunner::Run(std::wstring inputPath, std::wstring outputPath, int preset, int imageResolution) {
  cancel_.store(false);
  pagesAnnounced_ = false;
  pageLost_ = false;
  writeFailed_ = false;

  if (!PathExists(inputPath)) {
    if (failure_) failure_(kInputError, L"输入文件错误", inputPath);
    return;
  }
  // Only a PDF is handed over: anything else the interpreter would run as a
  // PostScript program.
  const auto input = ToOsPath(inputPath);
  if (!input || !LooksLikePdf(ReadHead(*input))) {
    // Said as every page says it: no file to read, or no document of the kind.
    const FailCause why = IsPlainFile(inputPath) ? FailCause::Unreadable : FailCause::FileAccess;
    if (failure_) failure_(kInputError, FailCauseSource(why), inputPath);
    return;
  }

  std::vector<std::string> args;
  for (const auto& arg : BuildGhostscriptArgs(inputPath, outputPath, preset, imageResolution)) {
    args.push_back(ToUtf8(arg));
    // A NUL would cut the path short and name another file.
    if (args.back().empty() || args.back().find('\0') != std::string::npos) {
      if (failure_) failure_(kInputError, L"输入文件错误", inputPath);
      return;
    }
  }

  // The output arrives as the empty part file that holds its name, which
  // the interpreter writes over: the name stays taken until the run has ended.

  tw::CGhostscriptProcess helper;
  std::string error;
  if (!helper.Start(args, &error)) {
    tw::OutputDebugText("ghostscript helper: " + error + "\n");
    Fail(kHelperLost, L"创建压缩实例错误", inputPath, outputPath);
    return;
  }

  using Kind = tw::CGhostscriptProcess::Event::Kind;
  Kind end = Kind::Lost;
  int code = kHelperLost;
  std::string lastError;
  for (;;) {
    if (OnPoll() != 0) {
      helper.Kill();
      break;
    }
    auto ev = helper.Next(kPollMs);
    if (ev.kind == Kind::None) continue;
    if (ev.kind == Kind::Stdout) {
      OnStdout(ev.text);
    } else if (ev.kind == Kind::Stderr) {
      OnStderr(ev.text);
      lastError = ev.text;
    } else if (ev.kind == Kind::InstanceFailed || ev.kind == Kind::Finished) {
      end = ev.kind;
      code = ev.code;
    } else {
      break;
    }
  }
  helper.Wait();

  if (cancel_.load()) {
    DeleteIfPresent(outputPath);
    if (result_) result_(-1, L"用户退出", inputPath);
    return;
  }
  if (end == Kind::InstanceFailed) {
    Fail(code, L"创建压缩实例错误", inputPath, outputPath);
    return;
  }
  // A document the interpreter refused or could not draw whole is locked or
  // damaged: the row says which.
  const auto cause = [&] {
    return FailCauseSource(IsPasswordPdf(inputPath) ? FailCause::Password : FailCause::Damaged);
  };
  // A full disk: the device says it could not write, and the interpreter
  // may still report success. Only this is said as no room.
  const std::wstring noRoom = FailCauseSource(FailCause::NoRoom);
  if (end == Kind::Finished && writeFailed_) {
    Fail(kOutputCut, noRoom, inputPath, outputPath);
    return;
  }
  if (end == Kind::Lost || code != 0) {
    if (!lastError.empty()) tw::OutputDebugText("ghostscript: " + lastError + (lastError.ends_with("\n") ? "" : "\n"));
    Fail(code, end == Kind::Lost ? L"压缩失败" : cause(), inputPath, outputPath);
    return;
  }
  // Encrypted and broken files end without error but without pages; their
  // output holds nothing of the document.
  if (!pagesAnnounced_ || totalPages_ <= 0) {
    Fail(kNoPages, cause(), inputPath, outputPath);
    return;
  }
  // An output that does not hold together, without a failed write: said as
  // a failure of its own, not as a full disk.
  const auto output = ToOsPath(outputPath);
  const auto written = output ? WrittenPdfPageCountInFile(*output) : std::nullopt;
  if (!written) {
    Fail(kOutputCut, L"压缩失败", inputPath, outputPath);
    return;
  }
  // A damaged file that the interpreter could only draw in part, or whose
  // pages it could not all find, would otherwise pass as a smaller copy of
  // the document.
  if (pageLost_ || *written < totalPages_) {
    Fail(kPageLost, cause(), inputPath, outputPath);
    return;
  }
  // The interpreter rebuilds a document cut short from what is left; what
  // the cut took is not known, so the result could lack part of it.
  if (!PdfFileEndLeadsToXref(*input)) {
    Fail(kSourceCut, cause(), inputPath, outputPath);
    return;
  }
  std::string fixError;
  if (!BlankGroupRgbSpacesInFile(*output, fixError)) {
    tw::OutputDebugText("ghostscript output: " + fixError + "\n");
    Fail(kOutputError, L"压缩失败", inputPath, outputPath);
    return;
  }
  if (progress_) progress_(100.0, totalPages_, totalPages_);
  if (result_) result_(0, L"压缩成功", inputPath);
}

}  // namespace tw::modules::documents
