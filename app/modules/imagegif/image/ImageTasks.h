#pragma once
// Creating, queuing, finding and cancelling the image tasks by key: a kind
// prefix ("convert|" for compressions, "initInfo|" for information reads)
// followed by the picture's full path.
#include <memory>
#include <string>

#include "platform/image/PictureFailure.h"
#include "platform/win/WinTypes.h"

namespace tw::core {
class ITask;
}  // namespace tw::core

namespace tw::modules::imagegif {

struct CiCmpsParam;
struct CiImgItem;

class CiTaskCenter;

inline constexpr int kCompressTask = 0;
inline constexpr int kInfoTask = 1;

std::wstring GetTaskKeyPrefix(int kind);
std::wstring MakeTaskKey(const std::wstring& path, int kind);
void QueueImageTask(CiTaskCenter& center, const std::wstring& path, int kind, std::shared_ptr<core::ITask> task);

// Synchronous: reads at once on the calling thread without a message, and
// tells why a read failed through `failure` when given.
bool LoadImageInfo(CiTaskCenter& center, const std::wstring& path, tw::HWND window, bool synchronous,
                   tw::image::PictureFailure* failure = nullptr);
void StartCompression(CiTaskCenter& center, const CiImgItem& item, const CiCmpsParam& settings, tw::HWND window);
// Resets row `index` (holding `item`) to queued and queues its compression
// with the run's settings.
void StartRowCompression(CiTaskCenter& center, int index, const CiImgItem& item, tw::HWND window);
// Resets and queues the first `count` rows, or all with `wholeList`, the
// pictures with the most pixels first.
void StartAllCompressions(CiTaskCenter& center, bool wholeList, tw::HWND window, int count = 0);
void CancelCompression(CiTaskCenter& center, const std::wstring& path);
void CancelAllCompressions(CiTaskCenter& center);
bool HasCompression(CiTaskCenter& center, const std::wstring& path);
bool HasImageTaskOfKind(CiTaskCenter& center, int kind);

}  // namespace tw::modules::imagegif
