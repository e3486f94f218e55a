#pragma once
// A module page that keeps a list of paths and records what was asked.
#include <atomic>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "app/ui/pages/ICompressPart.h"

class FakePage : public tw::ui::ICompressPart {
 public:
  explicit FakePage(int module) : module_(module) {}
  void OnInit() override { ++inits; }
  void OnCommand(tw::UINT, tw::UINT, tw::LPARAM) override {}
  tw::LRESULT OnUserMessage(tw::UINT, tw::WPARAM, tw::LPARAM) override { return 0; }
  void OnCopyData(tw::WPARAM, const tw::COPYDATASTRUCT*) override {}
  void OnOutputSubfolderChanged(bool) override {}
  int AddFiles(const std::vector<std::wstring>& files) override {
    if (acceptFiles) list.insert(list.end(), files.begin(), files.end());
    return static_cast<int>(list.size());
  }
  bool OnShow(int, std::intptr_t) override { return true; }
  bool PrepareClose() override { return true; }
  bool CanLeave(int, const std::vector<std::wstring>&) override {
    ++leaveAsked;
    if (allowLeave) list.clear();
    return allowLeave;
  }
  void Refresh() override {}
  void LoadFiles(std::vector<std::wstring> files) override {
    lastResult = tw::ui::RunLoadFiles(
        *this, files, module_,
        [&](const std::wstring& path) {
          if (static_cast<int>(list.size()) + 1 == blockAt) {
            // Stands for slow work: waits till the dialog cancels.
            blocked.store(true);
            while (cancelLoading.load() == 0) std::this_thread::yield();
          }
          if (path.find(L".bad") != std::wstring::npos) return false;
          list.push_back(path);
          return true;
        },
        [&] { return static_cast<int>(list.size()); }, notify);
  }
  void LoadingStarted() override { loadingHeard.push_back(-1); }
  // The end, with what was listed by then.
  void LoadingEnded() override { loadingHeard.push_back(static_cast<int>(list.size())); }

  int module_;
  std::vector<std::wstring> list;
  bool allowLeave = true;
  bool acceptFiles = true;
  int leaveAsked = 0;
  int inits = 0;
  int blockAt = -1;
  std::intptr_t lastResult = 0;
  std::vector<int> loadingHeard;  // -1 for each start, the list's size at each end
  std::atomic<bool> blocked{false};
  tw::HWND notify = nullptr;  // where UM_FILES_LOADED goes
};
