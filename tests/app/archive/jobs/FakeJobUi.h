/*
 * Stands in for a job's UI: the worker's questions are answered from queues a test fills
 * beforehand, and every post, question, selection and opened folder is appended to public lists
 * the test reads after the job. Each call takes the one mutex before touching the lists, and Count
 * walks posts under it too.
 */
#pragma once
// Answers a job's requests as a test scripts them and records what it posts.
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/archive/jobs/ArchiveJobUi.h"

class FakeJobUi : public tw::archive::ArchiveJobUi {
 public:
  struct Post {
    tw::UINT msg;
    tw::WPARAM wParam;
    tw::LPARAM lParam;
  };
  void PostToMain(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override {
    std::lock_guard lock(mutex);
    posts.push_back({msg, wParam, lParam});
  }
  std::wstring AskPassword(const tw::archive::ArchivePasswordRequest& request) override {
    std::lock_guard lock(mutex);
    passwordRequests.push_back(request.archive);
    // An empty queue answers with an empty password.
    if (passwords.empty()) return L"";
    std::wstring answer = passwords.front();
    passwords.pop_front();
    return answer;
  }
  tw::archive::NameConflictChoice AskNameConflict(const std::wstring& existing, const std::wstring& extracted) override {
    // onConflict runs before the lock is taken, so it may block, or lock the mutex itself, without
    // deadlocking the worker.
    if (onConflict) onConflict();
    std::lock_guard lock(mutex);
    conflicts.push_back(existing);
    // Records whether the extracted file is already on disk at the moment the question comes.
    extractedExisted.push_back(std::filesystem::exists(std::filesystem::path(std::string(extracted.begin(), extracted.end()))));
    // With no scripted choice left, the answer is Cancel.
    if (choices.empty()) return tw::archive::NameConflictChoice::Cancel;
    const tw::archive::NameConflictChoice choice = choices.front();
    choices.pop_front();
    return choice;
  }
  void SelectInFileManager(const std::wstring& path) override {
    std::lock_guard lock(mutex);
    selected.push_back(path);
  }
  void OpenFolder(const std::wstring& folder) override {
    std::lock_guard lock(mutex);
    opened.push_back(folder);
  }
  bool ShowsFinishView() const override { return finishView; }
  int Count(tw::UINT msg) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& post : posts) n += post.msg == msg;
    return n;
  }

  bool finishView = true;
  // Runs on the worker when a question comes, before it is answered.
  std::function<void()> onConflict;
  std::mutex mutex;
  std::vector<Post> posts;
  std::deque<std::wstring> passwords;
  std::vector<std::wstring> passwordRequests;
  std::deque<tw::archive::NameConflictChoice> choices;
  std::vector<std::wstring> conflicts;
  std::vector<bool> extractedExisted;
  std::vector<std::wstring> selected;
  std::vector<std::wstring> opened;
};
