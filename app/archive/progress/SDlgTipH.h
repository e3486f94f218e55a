#pragma once
// One dialog ("LAYOUT:XML_TIPBOXH") with several faces; the type is also the
// index of the page shown.
// - Result boxes (Success, Failure, Partial) are run modally: end codes 1
//   ("btn_ok"), 2 ("btn_cancel"), 8 ("btn_close", Esc, close), 9 ("btn_help").
// - The progress window of an archive job (ExtractProgress, CompressProgress)
//   is modeless and owned by the job's UI link: it polls the job's progress
//   every 50 ms, asks before a running job is stopped, and once the job has reached 100 shows the summary
//   (time, failed files, open the output folder) and, when asked, shuts the
//   computer down. Its buttons end in the job's release; the main window
//   then deletes the job, and the job this window.
#include <functional>
#include <memory>
#include <string>

#include "app/ui/windows/SDlgBase.h"

class FileCompressAction;
class FileUnCompressAction;
class JobProgress;

enum SDlgTipHType { Success = 0, Failure = 1, Partial = 3, ExtractProgress = 11, CompressProgress = 12 };

class SDlgTipH : public SDlgBase {
 public:
  static constexpr tw::UINT_PTR kTimerPoll = 33;
  static constexpr tw::UINT kPollMs = 50;

  SDlgTipH(SDlgTipHType type, std::wstring line1, std::wstring line2, std::wstring title, std::wstring okText,
           std::wstring cancelText);
  ~SDlgTipH() override;

  // Progress types: makes the window (owned by owner, which may be null) at
  // the scale of the place it opens, initialises it, centres it on
  // `centreOn` and brings it to the front. False when it could not be made.
  bool CreateModeless(tw::HWND owner, tw::HWND centreOn);
  // The one job whose progress the window shows; not owned.
  void AttachExtractJob(FileUnCompressAction* job);
  void AttachCompressJob(FileCompressAction* job, bool shutdownWhenDone);

  // "btn_help" of the progress faces: the contact page in the browser.
  std::function<void()> openContactPage;

  SDlgTipHType GetType() const { return type_; }
  tw::ui::SWindow* GetPage() const { return page_; }
  // The element of the shown page; null when the page has none.
  tw::ui::SWindow* PageChild(std::wstring_view name) const;
  // Progress types: the finish view is showing.
  bool IsFinished() const { return finished_; }
  // The stop question is open.
  bool IsAsking() const { return asking_; }

  void OnEvent(tw::ui::EventArgs& evt) override;

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  bool IsProgressType() const { return type_ == ExtractProgress || type_ == CompressProgress; }
  bool HasJob() const { return extractJob_ || compressJob_; }
  JobProgress* Progress() const;
  // A second job's window opens beside the first's, not on top of it.
  void StepAsideFromOthers();
  void Initialise();
  void Poll();
  void ShowFinishView();
  void SetPaused(bool paused);
  // Asks whether to stop; a yes stops the job at once and releases it.
  void AskStop();
  void ReleaseJob();
  void OpenOutputFolderAndRelease();
  void OpenContactAndRelease();
  // Close of a progress window: the stop question while the job runs, the
  // release after its end.
  void CloseProgress();
  void ReportElements() const;

  SDlgTipHType type_;
  std::wstring lines_[2];
  std::wstring title_;
  std::wstring okText_;
  std::wstring cancelText_;
  tw::ui::SWindow* page_ = nullptr;
  FileUnCompressAction* extractJob_ = nullptr;
  FileCompressAction* compressJob_ = nullptr;
  bool shutdownWhenDone_ = false;
  bool finished_ = false;
  bool asking_ = false;
  // Cleared by the destructor: a handler that ran a nested loop checks it
  // before it touches the dialog again.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
