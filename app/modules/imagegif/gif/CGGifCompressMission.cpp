#include "app/modules/imagegif/gif/CGGifCompressMission.h"

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/OutputFile.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/FailCause.h"
#include "app/core/text/SizeFormat.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/imagegif/gif/CGGifOutParam.h"
#include "app/modules/imagegif/gif/GifOptions.h"
#include "platform/gifopt/GifsicleMain.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::imagegif {

namespace {
constexpr int kPathErrorCode = -3;
}  // namespace

CGGifCompressMission::CGGifCompressMission(InfoItemPtr it, const CGGifOutParam& settings)
    : CPOutputMission(std::move(it)),
      level_(settings.compresslevel),
      outdir_(settings.outdir),
      outputType_(settings.outputType) {
  std::lock_guard lock(item->mutex);
  targetWidth_ = GifTargetSide(item->width, settings.pixratio);
  targetHeight_ = GifTargetSide(item->height, settings.pixratio);
}

int CGGifCompressMission::Run() {
  std::wstring source;
  std::int64_t frames = 0;
  int width = 0, height = 0;
  {
    std::lock_guard lock(item->mutex);
    item->outputPath.clear();
    item->errorText.clear();
    item->code = 0;
    source = item->path;
    frames = item->frameCount;
    width = item->width;
    height = item->height;
  }
  const std::wstring title = item->title;

  std::wstring folder = outputType_ == 0 ? GetParentPath(source) : outdir_;
  folder = RemoveTrailingSlash(folder) + L"/";
  if (GlobalSetting::Instance().doneCreatDir) folder += L"TollwickZip/";
  const std::wstring pathError = TrText(L"输出路径错误");
  {
    std::lock_guard lock(mutex_);
    if (cancel_.load()) return kGifMissionCancelled;
  }
  if (!CreateFolderPath(folder)) {
    std::lock_guard lock(mutex_);
    if (cancel_.load()) return kGifMissionCancelled;
    Fail(kPathErrorCode, pathError);
    return kGifMissionNoOutput;
  }
  const int sizeBits = ReadGifColorSizeBits(source);
  const OutputFile reserved = ReserveOutputFile(folder, title, L"gif");
  // Written under its part name; the item holds that until the result is whole.
  const std::wstring& output = reserved.partPath;
  {
    std::lock_guard lock(mutex_);
    if (reserved.empty()) {
      if (cancel_.load()) return kGifMissionCancelled;
      Fail(kPathErrorCode, pathError);
      return kGifMissionNoOutput;
    }
    std::lock_guard itemLock(item->mutex);
    item->outputPath = output;
  }
  // A cancel that came while the name was reserved removes it now.
  if (cancel_.load()) {
    std::lock_guard lock(mutex_);
    item->runState.exchange(2);
    MarkCancelled();
    return kGifMissionCancelled;
  }

  GifArgsInput in;
  in.input = WideToOem(source);
  in.output = WideToOem(output);
  in.targetWidth = targetWidth_;
  in.targetHeight = targetHeight_;
  in.colors = GifColorCount(level_, sizeBits);
  in.unoptimise = GifUnoptimise(width, height, frames);
  int result = kGifFailed;
  // A path with no narrow form cannot reach the optimiser; a FIFO would block it.
  if (!in.input.empty() && !in.output.empty() && IsRegularGifSource(source)) result = GifsicleMain(this, &OnGifProgress, BuildGifArgs(in));

  const std::uint64_t outputSize = GetFileSizeByPath(output);
  std::lock_guard lock(mutex_);
  item->runState.exchange(2);
  if (cancel_.load()) {
    MarkCancelled();
    return kGifMissionCancelled;
  }
  if (result != 0) {
    // The optimiser failed or stopped: its output, whatever its size, is not a
    // result. One cut short was written onto a full disk.
    Fail(result, result == kGifIncomplete ? FailCauseText(FailCause::NoRoom) : TrText(L"GIF压缩内部错误"));
    return result;
  }
  const bool gain = outputSize < item->sourceSize;
  // No gain: the output becomes a copy of the source.
  if (!gain && !CopyFileReplace(source, output)) {
    Fail(kGifFailed, TrText(L"GIF压缩内部错误"));
    return kGifFailed;
  }
  const std::uint64_t size = gain ? outputSize : GetFileSizeByPath(output);
  const std::wstring kept = CommitOutputFile(reserved);
  if (kept.empty()) {
    Fail(kPathErrorCode, pathError);
    return kGifMissionNoOutput;
  }
  item->result.exchange(1);
  if (!gain) item->progress.exchange(100);
  std::lock_guard itemLock(item->mutex);
  item->outputPath = kept;
  item->statusText = FormatFileSize(size);
  return 0;
}

bool CGGifCompressMission::Cancel() {
  std::lock_guard lock(mutex_);
  // The optimiser opens its output by name only when it writes: the run
  // removes the output once the optimiser has ended, so that neither a late
  // write nor another writer of the freed name is left behind.
  if (item->runState.load() != 2) MarkStopped();
  return true;
}

int CGGifCompressMission::OnGifProgress(void* context, std::uint64_t done, std::uint64_t total) {
  auto* self = static_cast<CGGifCompressMission*>(context);
  if (total > 0) self->item->progress.exchange(static_cast<int>(done * 100 / total));
  return self->cancel_.load() ? 1 : 0;
}

}  // namespace tw::modules::imagegif
