#pragma once
// One listed document of the Office and PDF pages. Like the media item it is
// shared: the list and a running mission each hold a reference, so removing
// a row never frees the item under its mission, and `listed` tells the
// mission the row is gone. The source is opened only while it is read.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tw::ui {

enum class OfficeItemKind { Office, Pdf };

class CPOfficeItem {
 public:
  // An Office item lower-cases its extension; a PDF item keeps its case.
  CPOfficeItem(std::wstring path, OfficeItemKind kind);
  CPOfficeItem(const CPOfficeItem&) = delete;
  CPOfficeItem& operator=(const CPOfficeItem&) = delete;

  // Unique over the process run; messages name items by it, never by pointer.
  const std::uint64_t seq;

  std::wstring title;      // file name without extension: base of the output name
  std::wstring fileName;   // after the last separator; empty when the path has none
  std::wstring path;
  std::wstring sizeText;
  std::wstring extension;  // without the dot
  std::uint64_t sourceSize = 0;

  // Guarded by `mutex`.
  std::wstring resultSizeText = L"--";
  std::wstring outputPath;
  std::wstring errorText;  // empty for success
  int code = 0;            // -1 cancelled or refused, -3 output folder, else the engine's
  bool ready = true;       // these items need no analysis
  bool listed = true;
  bool available = true;

  std::atomic<int> status{0};       // 0 idle, 1 queued or running, 2 done, 3 failed
  std::atomic<int> runState{0};     // 0 not queued, 1 queued or running, 2 processed
  std::atomic<double> percent{0};   // written by the running mission, read by the page's timer

  mutable std::mutex mutex;

  // Marks the item as gone from its list; a mission holding it lets go at its end.
  void Release();
  bool IsListed() const;
  // Ready and available: a mission may start.
  bool ReadyForMission() const;
  // Back to idle: status, run state and percent 0, result size "--".
  void ResetRun();
};

using OfficeItemPtr = std::shared_ptr<CPOfficeItem>;

}  // namespace tw::ui
