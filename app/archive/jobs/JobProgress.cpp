/*
 * Every accessor takes the one mutex, so the worker's writes and the window's polls never overlap,
 * and readers get copies. The shown percent only rises, and it stays below 100 until Finish.
 */
#include "app/archive/jobs/JobProgress.h"

namespace tw::archive {

void JobProgress::SetArchiveCount(int count) {
  std::lock_guard lock(mutex_);
  archiveCount_ = count;
}

int JobProgress::ArchiveCount() const {
  std::lock_guard lock(mutex_);
  return archiveCount_;
}

void JobProgress::SetCurrentFile(std::wstring name) {
  std::lock_guard lock(mutex_);
  currentFile_ = std::move(name);
}

std::wstring JobProgress::CurrentFile() const {
  std::lock_guard lock(mutex_);
  return currentFile_;
}

void JobProgress::Advance(double percent) {
  // Capped before the lock: 100.5 shows as 99, and a later 42 is then ignored because it is below
  // what is shown.
  if (percent >= 100) percent = 99;
  std::lock_guard lock(mutex_);
  if (percent >= shown_) shown_ = percent;
}

void JobProgress::Finish() {
  std::lock_guard lock(mutex_);
  // Advance never stores more than 99, so this raises the shown value to 100, which the window's
  // poll takes as the end.
  if (shown_ <= 100) shown_ = 100;
}

double JobProgress::Shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

void JobProgress::SetCurrentItem(int item) {
  std::lock_guard lock(mutex_);
  currentItem_ = item;
}

void JobProgress::AddError(std::wstring path, std::wstring text) {
  std::lock_guard lock(mutex_);
  // Each entry takes the item last set by SetCurrentItem; the window counts failures per item, so
  // a new archive's item must be set before its errors.
  errors_.push_back({std::move(path), std::move(text), true, currentItem_});
}

void JobProgress::AddNote(std::wstring path, std::wstring text) {
  std::lock_guard lock(mutex_);
  errors_.push_back({std::move(path), std::move(text), false, currentItem_});
}

std::vector<JobError> JobProgress::Errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

}  // namespace tw::archive
