/*
 * Builds task keys as a kind prefix plus a path, and queues, finds or cancels tasks in the
 * center's pool by those keys. Before each queue, the pool's notify window and the tasks' report
 * window are both pointed at the caller's window. An information read may instead run on the
 * caller's thread without a message. Batch compression resets each row, orders the rows by pixel
 * count and skips any path whose compression is still pending.
 */
#include "app/modules/imagegif/image/ImageTasks.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/modules/imagegif/image/CiTaskCenter.h"
#include "app/modules/imagegif/image/CiTaskCmps.h"
#include "app/modules/imagegif/image/CiTaskGetfileinfo.h"

using namespace tw::core;

namespace tw::modules::imagegif {

namespace {
// Both are set together so that per-file records and the queue's drain notice go to the same
// window.
void SetWindow(CiTaskCenter& center, tw::HWND window) {
  center.SetNotifyWindow(window);
  center.ReportWindow().Set(window);
}
}  // namespace

// Kind 0 and a.png give the key convert|a.png; an unknown kind has no prefix, so its key is the
// bare path.
std::wstring GetTaskKeyPrefix(int kind) {
  if (kind == kCompressTask) return L"convert|";
  if (kind == kInfoTask) return L"initInfo|";
  return {};
}

std::wstring MakeTaskKey(const std::wstring& path, int kind) { return GetTaskKeyPrefix(kind) + path; }

void QueueImageTask(CiTaskCenter& center, const std::wstring& path, int kind, std::shared_ptr<ITask> task) {
  center.AddTask(MakeTaskKey(path, kind), std::move(task));
}

bool LoadImageInfo(CiTaskCenter& center, const std::wstring& path, tw::HWND window, bool synchronous,
                   tw::image::PictureFailure* failure) {
  // No window is set and no record is sent: the caller takes the result directly.
  if (synchronous) {
    CiTaskGetfileinfo task(&center.List(), &center.ReportWindow(), path);
    const bool ok = task.ReadAndNotify(false);
    if (failure) *failure = task.GetFailure();
    return ok;
  }
  SetWindow(center, window);
  QueueImageTask(center, path, kInfoTask,
                 std::make_shared<CiTaskGetfileinfo>(&center.List(), &center.ReportWindow(), path));
  // True here only means the read was queued; its outcome arrives later with UM_IMG_INFO_LOADED.
  return true;
}

void StartCompression(CiTaskCenter& center, const CiImgItem& item, const CiCmpsParam& settings, tw::HWND window) {
  SetWindow(center, window);
  QueueImageTask(center, item.path, kCompressTask,
                 std::make_shared<CiTaskCmps>(&center.List(), &center.ReportWindow(), settings, item.path));
}

void StartAllCompressions(CiTaskCenter& center, bool wholeList, tw::HWND window, int count) {
  SetWindow(center, window);
  CiImgItemList& list = center.List();
  const int n = wholeList ? list.GetCount() : count;
  std::vector<std::pair<int, CiImgItem>> rows;
  for (int i = 0; i < n; ++i) {
    CiImgItem item = list.GetAt(i);
    // The first empty path ends the scan, so rows after it are not started.
    if (item.path.empty()) break;
    rows.emplace_back(i, std::move(item));
  }
  // The largest pictures first: the run ends when its longest picture does,
  // and one that starts last keeps the others' workers idle meanwhile.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    // The sort is stable, so equal sizes keep their list order: 100x100 runs before 50x50, and two
    // 40x40 rows run in their listed order.
    return a.second.width * a.second.height > b.second.width * b.second.height;
  });
  for (const auto& [index, item] : rows) {
    // A row whose compression is still listed keeps its state: it runs once.
    if (!HasCompression(center, item.path)) StartRowCompression(center, index, item, window);
  }
}

void StartRowCompression(CiTaskCenter& center, int index, const CiImgItem& item, tw::HWND window) {
  CiImgItemList& list = center.List();
  // Progress, output size, the queued mark and the action state are all reset before the task is
  // queued.
  list.SetProgressAt(index, 0);
  list.ResetOutputSizeAt(index);
  list.MarkQueuedAt(index);
  list.SetActionStateAt(index, 0);
  StartCompression(center, item, center.RunSettings(), window);
}

void CancelCompression(CiTaskCenter& center, const std::wstring& path) {
  center.CancelTask(MakeTaskKey(path, kCompressTask));
}

void CancelAllCompressions(CiTaskCenter& center) {
  const std::wstring prefix = GetTaskKeyPrefix(kCompressTask);
  // Only keys holding the compression prefix are cancelled; information reads go on.
  for (const std::wstring& key : center.GetTaskKeys())
    if (key.find(prefix) != std::wstring::npos) center.CancelTask(key);
}

bool HasCompression(CiTaskCenter& center, const std::wstring& path) {
  return center.HasTask(MakeTaskKey(path, kCompressTask));
}

bool HasImageTaskOfKind(CiTaskCenter& center, int kind) {
  const std::wstring prefix = GetTaskKeyPrefix(kind);
  for (const std::wstring& key : center.GetTaskKeys())
    if (key.find(prefix) != std::wstring::npos) return true;
  return false;
}

}  // namespace tw::modules::imagegif
