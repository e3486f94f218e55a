#pragma once
// What the image module's tests share: a home with the module's folders, a
// recording tip prompt, and a fake page view whose window hands the task
// messages to the business object as the page does, on the test's thread.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/ui/WindowMessages.h"
#include "app/modules/imagegif/CiImgItemList.h"
#include "app/modules/imagegif/image/CiBllMain.h"
#include "app/modules/imagegif/image/CiTaskNotify.h"
#include "app/modules/imagegif/image/IImagePageView.h"
#include "platform/win/Messages.h"
#include "tests/app/modules/imagegif/ImageModuleTestHome.h"
#include "tests/app/ui/PageTestUtil.h"
#include "tests/support/PumpUntil.h"

namespace imagetest {

// Tips are dismissed (OK would open the file manager).
struct Prompt : twtest::AnsweringPrompt {
  std::vector<std::wstring> FirstLines() const {
    std::vector<std::wstring> out;
    for (const auto& t : tips) out.push_back(t.lines.empty() ? L"" : t.lines.front());
    return out;
  }
};

// Every record a window received, by message.
struct Received {
  std::vector<tw::modules::imagegif::CiTaskNotify> info, started, done;
  int drained = 0;
};

// The page's part without its elements.
class FakeView : public tw::modules::imagegif::IImagePageView {
 public:
  // `bll` null: the window only records (for task tests).
  explicit FakeView(tw::modules::imagegif::CiBllMain* bll) : bll_(bll) {
    window_ = tw::CreateMessageWindow(L"ImageTestView", L"", [this](tw::HWND, tw::UINT m, tw::WPARAM w, tw::LPARAM l) {
      return Handle(m, w, l);
    });
    if (bll_) bll_->SetPage(this);
  }
  ~FakeView() override {
    if (bll_) {
      bll_->Shutdown();
      bll_->SetPage(nullptr);
    }
    tw::DestroyWindow(window_);
  }
  tw::HWND MainWindow() const override { return window_; }
  void NotifyListChanged() override { ++redraws; }
  void RefreshList(int row) override {
    ++redraws;
    selected = row;
  }
  void SetStartButtonText(const std::wstring& text) override { startText = text; }
  void ShowListState(bool hasRows) override { rowsShown = hasRows; }
  void SetOutputFolderText(const std::wstring& text) override { outputText = text; }
  std::wstring GetOutputFolderText() override { return outputText; }
  void SetCloseReady() override { closeReady = true; }

  Received received;
  int mostAtOnce = 0;  // files started and not yet done at one time, at most
  int redraws = 0;
  int selected = -2;
  bool rowsShown = false;
  bool closeReady = false;
  std::wstring startText, outputText;

 private:
  tw::LRESULT Handle(tw::UINT m, tw::WPARAM w, tw::LPARAM l) {
    
    const auto* wRecord = reinterpret_cast<const tw::modules::imagegif::CiTaskNotify*>(w);
    const auto* lRecord = reinterpret_cast<const tw::modules::imagegif::CiTaskNotify*>(l);
    switch (m) {
      case tw::core::UM_IMG_INFO_LOADED:
        received.info.push_back(*lRecord);
        if (bll_) bll_->OnInfoLoaded(lRecord);
        return 0;
      case tw::core::UM_IMG_FILE_STARTED:
        received.started.push_back(*wRecord);
        inWork_.insert(wRecord->path);
        mostAtOnce = std::max(mostAtOnce, static_cast<int>(inWork_.size()));
        if (bll_) bll_->OnFileStarted(wRecord);
        return 0;
      case tw::core::UM_IMG_FILE_DONE:
        received.done.push_back(*wRecord);
        inWork_.erase(wRecord->path);
        if (bll_) bll_->OnFileDone(wRecord);
        return 0;
      case tw::core::UM_TASK_QUEUE_DRAINED:
        ++received.drained;
        if (bll_) bll_->OnAllDone();
        return 0;
      default:
        return tw::DefWindowProc(window_, m, w, l);
    }
  }

  tw::modules::imagegif::CiBllMain* bll_;
  std::set<std::wstring> inWork_;
  tw::HWND window_ = nullptr;
};

}  // namespace imagetest
