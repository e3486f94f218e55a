#pragma once
// One PDF-to-PDF rewrite through the Ghostscript interpreter. The interpreter
// runs in the helper program twgsrun (one process per run), so that a cancel
// can end it at once; its output lines come back here and give the page
// progress. The outcome is reported through callbacks; Run returns nothing.
//
// Run and every callback execute on the thread that calls Run. The cancel
// flag may be set from any thread; it only ever goes from clear to set
// during a run.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ghostscript/GsResultCode.h"

namespace tw::modules::documents {

class CGhostscriptRunner {
 public:
  using ProgressCallback = std::function<void(double percent, int page, int totalPages)>;
  using OutcomeCallback = std::function<void(int code, const std::wstring& message, const std::wstring& inputPath)>;

  // Codes of failures that arise outside the interpreter.
  static constexpr int kInputError = -1;       // missing, unreadable or not a PDF
  static constexpr int kHelperLost = tw::kGsHelperFailure;  // the helper could not start or died
  static constexpr int kNoPages = -2;          // the run never announced its pages
  static constexpr int kPageLost = -4;         // a page could not be drawn
  static constexpr int kOutputError = -6;      // the finished output could not be adjusted
  static constexpr int kOutputCut = -7;        // the output was not written whole
  static constexpr int kSourceCut = -8;        // the document has lost its end

  void SetProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
  void SetFailureCallback(OutcomeCallback callback) { failure_ = std::move(callback); }
  void SetResultCallback(OutcomeCallback callback) { result_ = std::move(callback); }

  // Asks a running (or the next) run to stop; Run clears it when it starts.
  void SetCancelFlag() { cancel_.store(true); }
  bool CancelFlag() const { return cancel_.load(); }
  // Last page count read from the interpreter's output; 0 before any.
  int TotalPages() const { return totalPages_; }

  // preset: 1 "/screen", 2 "/ebook", 3 "/printer", 4 "/prepress", else
  // "/default". imageResolution: dots per inch for colour images.
  void Run(std::wstring inputPath, std::wstring outputPath, int preset, int imageResolution);

  // The whole text as UTF-8; empty when it holds no valid characters.
  static std::string ToUtf8(const std::wstring& text);

  // One line of the interpreter's output: page count and page progress.
  int OnStdout(std::string_view text);
  // One line of the interpreter's error output.
  int OnStderr(std::string_view text);
  // 0 while the run may go on, -1 once the cancel flag is set.
  int OnPoll() const;

 private:
  // Notes a lost page or a failed write in an output line.
  void Watch(std::string_view text);
  void Fail(int code, const std::wstring& message, const std::wstring& inputPath, const std::wstring& outputPath);

  ProgressCallback progress_;
  OutcomeCallback failure_;
  OutcomeCallback result_;
  int totalPages_ = 0;
  bool pagesAnnounced_ = false;  // this run said how many pages it processes
  bool pageLost_ = false;        // this run could not draw or find some page
  bool writeFailed_ = false;     // this run could not write its output
  std::atomic<bool> cancel_{false};
};

}  // namespace tw::modules::documents
