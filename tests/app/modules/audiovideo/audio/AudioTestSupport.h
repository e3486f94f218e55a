#pragma once
// What the audio module's tests share: a window that records the tasks'
// messages, a scripted stand-in for the media engine, and a fixture that
// gives each test its own home and data folder.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/tasks/CTaskManager.h"
#include "app/core/ui/WindowMessages.h"
#include "app/engine/convert/MCConvertTask.h"
#include "app/modules/audiovideo/audio/data/CaConvertParams.h"
#include "app/modules/audiovideo/audio/page/ICaPageView.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskNotify.h"
#include "app/modules/audiovideo/audio/tasks/ICaConverter.h"
#include "platform/base/TextCodec.h"
#include "platform/win/Messages.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempHome.h"

namespace audiotest {

// A message window on the test's thread that keeps every task report.
class Recorder {
 public:
  Recorder() {
    window = tw::CreateMessageWindow(L"AudioRecorder", L"", [this](tw::HWND, tw::UINT m, tw::WPARAM w, tw::LPARAM l) -> tw::LRESULT {
      if (m == tw::core::UM_AUDIO_FILE_STARTED) started.push_back(*tw::modules::audiovideo::TakeTaskNotify(w));
      if (m == tw::core::UM_AUDIO_FILE_DONE) done.push_back(*tw::modules::audiovideo::TakeTaskNotify(w));
      if (m == tw::core::UM_TASK_QUEUE_DRAINED) drained.push_back(reinterpret_cast<tw::core::CTaskManager*>(l));
      return 0;
    });
  }
  ~Recorder() {
    // Records still queued are freed by reading them.
    tw::PumpPendingMessages();
    tw::DestroyWindow(window);
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  bool WaitDone(std::size_t n) { return twtest::PumpUntil([&] { return done.size() >= n; }); }
  // Serves what is already queued, so a report that should not come has had its chance.
  void Drain() {
    for (int i = 0; i < 5; ++i) tw::PumpPendingMessages();
  }

  tw::HWND window = nullptr;
  std::vector<tw::modules::audiovideo::CaTaskNotify> started;
  std::vector<tw::modules::audiovideo::CaTaskNotify> done;
  std::vector<tw::core::CTaskManager*> drained;
};

// What the scripted engine does; shared by the converters a test makes.
struct Script {
  int result = 0;
  std::string output;          // bytes written to the output before returning
  bool hold = false;           // wait inside Convert until Release or Stop
  std::string partial;         // bytes written before holding
  std::vector<std::pair<int64_t, int64_t>> progress;  // reported before returning
  bool progressWhileHeld = false;  // reports 1/2 repeatedly while held
  std::string deleteBeforeReturn;  // a path removed before returning (UTF-8)
  std::string message = "engine says no";

  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  int entered = 0;   // guarded by mutex
  int converts = 0;  // guarded by mutex

  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  bool WaitEntered(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return entered >= n; });
  }
};

class FakeConverter : public tw::modules::audiovideo::ICaConverter {
 public:
  explicit FakeConverter(std::shared_ptr<Script> script) : script_(std::move(script)) {}

  int Convert(const std::string&, const std::string& output, const tw::engine::MCConvertParam& param,
              tw::engine::IProgressHandler* sink) override {
    lastParam = param;
    {
      std::unique_lock lock(script_->mutex);
      ++script_->converts;
      if (stopped_) return -1414092869;  // AVERROR_EXIT
      if (!script_->partial.empty()) std::ofstream(output, std::ios::binary) << script_->partial;
      ++script_->entered;
      script_->changed.notify_all();
      while (script_->hold && !script_->released && !stopped_) {
        if (script_->progressWhileHeld && sink) {
          lock.unlock();
          sink->OnProgress(L"held", 1, 2);
          lock.lock();
          script_->changed.wait_for(lock, std::chrono::milliseconds(1));
        } else {
          script_->changed.wait(lock);
        }
      }
      if (stopped_) return -1414092869;
    }
    for (auto [done, total] : script_->progress)
      if (sink) sink->OnProgress(L"p", done, total);
    if (!script_->output.empty()) std::ofstream(output, std::ios::binary) << script_->output;
    if (!script_->deleteBeforeReturn.empty()) std::filesystem::remove(script_->deleteBeforeReturn);
    return script_->result;
  }
  void Stop() override {
    std::lock_guard lock(script_->mutex);
    stopped_ = true;
    script_->changed.notify_all();
  }
  std::string ErrorMessage() const override { return script_->message; }

  tw::engine::MCConvertParam lastParam;

 private:
  std::shared_ptr<Script> script_;
  bool stopped_ = false;  // guarded by script_->mutex
};

inline tw::modules::audiovideo::CaConverterFactory FakeFactory(std::shared_ptr<Script> script) {
  return [script] { return std::make_unique<FakeConverter>(script); };
}

// Names in a folder, sorted; empty when it is missing.
inline std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
       it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The page as the business object sees it: what it was asked to show.
class FakePage : public tw::modules::audiovideo::ICaPageView {
 public:
  explicit FakePage(tw::HWND main) : main_(main) {}
  tw::HWND MainWindow() override { return main_; }
  void NotifyRowsChanged() override { ++notified; }
  void SelectRow(int row) override { selected.push_back(row); }
  void ShowEmptyList(bool empty) override { emptyShown.push_back(empty); }
  void SetStartButtonText(const std::wstring& text) override { startText = text; }
  void SetOutputPathText(const std::wstring& text) override { outputText = text; }
  std::wstring GetOutputPathText() override { return outputText; }
  void RefreshSettingsView(const tw::modules::audiovideo::CaConvertParams&) override { ++refreshed; }
  void SetCloseReady() override { closeReady = true; }

  int notified = 0;
  int refreshed = 0;
  std::vector<int> selected;
  std::vector<bool> emptyShown;
  std::wstring startText, outputText;
  bool closeReady = false;

 private:
  tw::HWND main_;
};

// A home of the test's own with a music folder and an output folder.
class AudioHome : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    out = root / "out";
    music = root / "music";
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(music);
  }
  // Settings that write into the output folder.
  tw::modules::audiovideo::CaConvertParams Settings(int format = tw::modules::audiovideo::kCaFormatKeepSource, int type = 0, int setting = 0) {
    tw::modules::audiovideo::CaConvertParams p;
    p.format = tw::modules::audiovideo::CaFormatInfo::FromId(format);
    p.type = type;
    if (type == 1)
      p.type_compress_size = setting;
    else
      p.type_compress_level = setting;
    p.outputType = 1;
    p.dir = W(out) + L"/";
    return p;
  }

  std::filesystem::path out;  // set once the home exists
  std::filesystem::path music;
};

}  // namespace audiotest
