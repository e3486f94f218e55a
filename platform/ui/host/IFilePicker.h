#pragma once
// The system's file and folder chooser behind a narrow interface: GTK's
// file chooser for people, scripted answers for tests. Patterns such as
// "*.zip;*.7z" match without case.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace tw::ui {

struct FileFilter {
  std::wstring name;
  std::wstring patterns;  // "*.zip;*.7z"
};

struct PickRequest {
  HWND owner = nullptr;
  std::wstring title;
  std::vector<FileFilter> filters;
  std::string startFolder;
  bool folders = false;   // choose folders instead of files
  bool multiple = true;
};

class IFilePicker {
 public:
  virtual ~IFilePicker() = default;
  // The chosen paths; nullopt when the user cancelled.
  virtual std::optional<std::vector<std::string>> Pick(const PickRequest& request) = 0;
  // Closes a chooser that is open (the caller then gets nullopt).
  virtual void Close() {}
};

// Answers from a script, in order; with none left the user "cancels".
class ScriptedFilePicker : public IFilePicker {
 public:
  void AddAnswer(std::optional<std::vector<std::string>> answer) { answers_.push_back(std::move(answer)); }
  std::optional<std::vector<std::string>> Pick(const PickRequest& request) override {
    requests.push_back(request);
    if (answers_.empty()) return std::nullopt;
    auto a = std::move(answers_.front());
    answers_.pop_front();
    return a;
  }
  std::vector<PickRequest> requests;

 private:
  std::deque<std::optional<std::vector<std::string>>> answers_;
};

// "*.zip" as a pattern that matches any case: "*.[zZ][iI][pP]".
std::string CaseInsensitivePattern(const std::wstring& pattern);

}  // namespace tw::ui
