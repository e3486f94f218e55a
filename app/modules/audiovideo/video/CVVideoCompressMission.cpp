/*
 * Converts one list item to MP4. Run copies the item's job under the item's mutex, reserves an
 * output name in the chosen folder and runs MCConvertTask on the part file. Then, under mutex_, it
 * settles the outcome: cancelled, failed, no gain, or committed. BuildVideoConvertParam turns the
 * item's rates and codecs into engine parameters, and OnProgress feeds the item's percentage.
 * Cancel stops the task through its run flag and marks the item, leaving Run to clean up.
 */
#include "app/modules/audiovideo/video/CVVideoCompressMission.h"

#include <cwctype>

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/OutputFile.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/FailCause.h"
#include "app/core/text/SizeFormat.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/audiovideo/video/CVVideoOutParam.h"
#include "app/modules/audiovideo/video/VideoTargets.h"
#include "app/ui/pages/MediaTypes.h"

using namespace tw::core;
using namespace tw::engine;
using namespace tw::ui;

namespace tw::modules::audiovideo {

namespace {
constexpr int kFlacCodecId = 86028;
constexpr int kVorbisCodecId = 86021;
constexpr int kVideoSlot = 0;
constexpr int kAudioSlot = 1;

bool IsMp4Source(const std::wstring& path) {
  std::wstring ext = PathExtension(path);
  for (auto& c : ext) c = static_cast<wchar_t>(std::towlower(c));
  return ext == L"mp4";
}
}  // namespace

MCConvertParam BuildVideoConvertParam(const VideoJob& job, bool useHardware) {
  MCConvertParam p;
  p.progressInterval = 100;
  p.strictCopyWrite = false;
  p.useHardware = useHardware;
  p.container.clear();  // the muxer follows the ".mp4" name
  p.width = -1;
  p.height = -1;
  p.allowStreamCopy = false;
  p.codecIds[kVideoSlot] = job.videoCodecId;
  p.codecIds[kAudioSlot] = job.audioCodecId;
  // A positive audio target is read per codec: as the FLAC level for kFlacCodecId, as the Vorbis
  // quality for kVorbisCodecId, otherwise in bit/s divided by 1000, so 128000 becomes an
  // audioBitRate of 128.
  if (job.targetAudioBps > 0) {
    if (job.audioCodecId == kFlacCodecId)
      p.flacLevel = static_cast<std::int32_t>(job.targetAudioBps);
    else if (job.audioCodecId == kVorbisCodecId)
      p.vorbisQuality = static_cast<std::int32_t>(job.targetAudioBps);
    else
      p.audioBitRate = static_cast<double>(job.targetAudioBps) / 1000;
  }
  p.sampleRate = -1;
  p.channels = -1;
  // With a video target, the bit rate is set and quality is zeroed; without one, both keep
  // MCConvertParam's defaults.
  if (job.targetVideoBps > 0) {
    p.videoBitRate = job.targetVideoBps;
    p.quality = 0;
  }
  p.videoOptions = VideoModeOptions(job.mode);
  return p;
}

CVVideoCompressMission::CVVideoCompressMission(InfoItemPtr it, const CVVideoOutParam& settings)
    : CPOutputMission(std::move(it)),
      hardware_(GlobalSetting::Instance().videoHw),
      outdir_(settings.outdir),
      outputType_(settings.outputType),
      task_(std::make_unique<MCConvertTask>()) {
  task_->progress = this;
}

CVVideoCompressMission::~CVVideoCompressMission() = default;

std::wstring CVVideoCompressMission::ErrorTextOf() const {
  // The row's form names the stage and the cause in the page's words; the
  // engine's places and its own texts go no further than its record.
  const MCError e = task_->GetError();
  const FailCause cause = MCErrorCause(e);
  const char* known = cause == FailCause::Failed ? MCErrorTableMessage(e.code) : nullptr;
  const std::wstring message = known ? TrText(Utf8ToWide(known)) : FailCauseText(cause);
  return JoinLabel(TrText(L"错误模块:"), TrText(MCErrorStageSource(e))) + L" " +
         JoinLabel(TrText(L"错误信息:"), message);
}

int CVVideoCompressMission::Run() {
  std::wstring source;
  VideoJob job;
  {
    std::lock_guard lock(item->mutex);
    item->outputPath.clear();
    item->errorText.clear();
    item->code = 0;
    source = item->path;
    job.mode = item->mode;
    job.targetVideoBps = item->targetVideoBps;
    job.targetAudioBps = item->targetAudioBps;
    job.audioCodecId = item->audioCodecId;
    job.videoCodecId = item->videoCodecId;
  }
  const std::wstring title = item->title;

  // outputType_ 0 writes beside the source, any other value into outdir_. The trailing slash is
  // normalised before the optional TollwickZip/ subfolder, so C:/out and C:/out/ both give
  // C:/out/TollwickZip/.
  std::wstring folder = outputType_ == 0 ? GetParentPath(source) : outdir_;
  folder = RemoveTrailingSlash(folder) + L"/";
  if (GlobalSetting::Instance().doneCreatDir) folder += L"TollwickZip/";
  const std::wstring pathError = TrText(L"输出路径错误");
  OutputFile reserved;
  // A folder that cannot be created leaves reserved empty, which the check below reports as a path
  // error.
  if (CreateFolderPath(folder)) reserved = ReserveOutputFile(folder, title, L"mp4");
  // Written under its part name; the item holds that until the result is whole.
  const std::wstring& output = reserved.partPath;
  {
    std::lock_guard lock(mutex_);
    // A Cancel that arrived during the reservation is honoured before the engine starts, and the
    // reserved part file is deleted.
    if (cancel_.load()) {
      if (!output.empty()) ShellDeleteFile(output);
      task_.reset();
      return kVideoMissionCancelled;
    }
    if (output.empty()) {
      Fail(kVideoCodePath, pathError);
      task_.reset();
      return kVideoMissionNoOutput;
    }
    std::lock_guard itemLock(item->mutex);
    item->outputPath = output;
  }

  const auto sourceOs = ToOsPath(source);
  const auto outputOs = ToOsPath(output);
  // A path with no exact OS form cannot be opened under its own name.
  int r = kVideoCodePath;
  if (sourceOs && outputOs) r = task_->Convert(*sourceOs, *outputOs, BuildVideoConvertParam(job, hardware_));
  // The error text is read before task_ is reset below, since ErrorTextOf asks the task.
  const std::wstring failure = r != 0 ? ErrorTextOf() : std::wstring();

  std::lock_guard lock(mutex_);
  task_.reset();
  const std::uint64_t size = GetFileSizeByPath(output);
  // runState 2 tells Cancel the run is over, so a later Cancel no longer marks the item stopped.
  item->runState.exchange(2);
  if (cancel_.load()) {
    MarkCancelled();
    return kVideoMissionCancelled;
  }
  if (r != 0) {
    // A failed run keeps nothing, whatever its size: the size rule judges results only.
    Fail(r, failure);
    return r;
  }
  // Gain means strictly smaller than the source; an output of equal size counts as no gain.
  const bool gain = size < item->sourceSize;
  if (!gain && !IsMp4Source(source)) {
    item->progress.exchange(100);
    Fail(kVideoCodeNoGain, FailCauseText(FailCause::NotSmaller));
    return kVideoMissionNoGain;
  }
  // No gain on an MP4 source: the output becomes a copy of it.
  if (!gain && !CopyFileReplace(source, output)) {
    Fail(kVideoCodePath, pathError);
    return kVideoMissionNoOutput;
  }
  // After the copy the output holds the source's bytes, so its size is read again.
  const std::uint64_t resultSize = gain ? size : GetFileSizeByPath(output);
  const std::wstring kept = CommitOutputFile(reserved);
  if (kept.empty()) {
    Fail(kVideoCodePath, pathError);
    return kVideoMissionNoOutput;
  }
  item->result.exchange(1);
  if (!gain) item->progress.exchange(100);
  std::lock_guard itemLock(item->mutex);
  item->outputPath = kept;
  item->statusText = FormatFileSize(resultSize);
  return 0;
}

bool CVVideoCompressMission::Cancel() {
  std::lock_guard lock(mutex_);
  // Zeroing run asks the engine to stop; mutex_ keeps Run from resetting task_ at the same moment.
  if (task_) task_->run.store(0);
  // The run removes the output once the engine has let go of it.
  if (item->runState.load() != 2) MarkStopped();
  return true;
}

bool CVVideoCompressMission::OnProgress(const std::wstring&, int64_t done, int64_t total) {
  // A total of 0 or less is ignored; 50 done of 200 gives 25.
  if (total > 0) item->progress.exchange(static_cast<int>(done * 100 / total));
  return true;
}

}  // namespace tw::modules::audiovideo
