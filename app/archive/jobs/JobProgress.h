#pragma once
// What a job shows in its progress window. The worker writes, the window
// polls on its timer; one mutex guards every field so a text is never read
// while it is being replaced.
#include <mutex>
#include <string>
#include <vector>

namespace tw::archive {

struct JobError {
  std::wstring path;
  std::wstring text;  // a key of the fixed table, translated when shown
  bool failed = true;  // false: an item left out or renamed, told but not a failure
  int item = 0;        // the job's archive or source it belongs to: failures count by it
};

class JobProgress {
 public:
  void SetArchiveCount(int count);
  int ArchiveCount() const;
  void SetCurrentFile(std::wstring name);
  std::wstring CurrentFile() const;
  // Shows p unless it is below what is shown; 100 and more show as 99 until Finish.
  void Advance(double percent);
  // The run is over: shows 100 when at most 100 is shown.
  void Finish();
  double Shown() const;
  // The job's archive or source that entries added from now on belong to.
  void SetCurrentItem(int item);
  void AddError(std::wstring path, std::wstring text);
  // An item that did not come out as itself; listed, not counted as failed.
  void AddNote(std::wstring path, std::wstring text);
  std::vector<JobError> Errors() const;

 private:
  mutable std::mutex mutex_;
  int archiveCount_ = 0;
  std::wstring currentFile_;
  int currentItem_ = 0;
  double shown_ = 0;
  std::vector<JobError> errors_;
};

}  // namespace tw::archive
