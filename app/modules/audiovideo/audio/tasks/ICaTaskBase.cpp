/*
 * Implements the audio tasks' shared input preparation: an optional conversion to WAV through a
 * reader, then a probe. The active reader and probe are registered under prepareMutex_ so
 * StopPreparing can halt them from another thread. The first successful probe is written into the
 * store, and a failure may remove the row.
 */
#include "app/modules/audiovideo/audio/tasks/ICaTaskBase.h"

#include "app/core/files/FileOps.h"
#include "app/core/text/SizeFormat.h"
#include "app/core/text/TextUtil.h"
#include "app/engine/probe/MCMediaProbe.h"
#include "app/engine/readers/ISAAnalysis.h"
#include "app/modules/audiovideo/audio/data/CaFileStore.h"

using namespace tw::core;
using namespace tw::engine;

namespace tw::modules::audiovideo {

ICaTaskBase::~ICaTaskBase() = default;

void ICaTaskBase::StopPreparing() {
  std::lock_guard lock(prepareMutex_);
  prepareStopped_ = true;
  // Cancel(true) on the reader and a zero keepRunning on the probe ask the work on the task's
  // thread to end; prepareStopped_ keeps later PrepareInput calls from starting new work.
  if (activeReader_) activeReader_->Cancel(true);
  if (activeProbe_) activeProbe_->keepRunning = 0;
}

bool ICaTaskBase::PrepareInput(CaFileInfo& record, const std::wstring& tempWav) {
  const std::wstring key = record.media.path;
  std::wstring input = key;
  if (!store) return false;
  const int id = record.sourceFormatId;
  // Only these five source formats go through a WAV first; any other format, or a failed write,
  // leaves the probe on the source path.
  if (record.hasTempWav && (id == kCaFormatMp3 || id == kCaFormatWav || id == kCaFormatFlac || id == kCaFormatM4a ||
                            id == kCaFormatApe)) {
    const std::string source = WideToUtf8(key);
    const std::string wav = WideToUtf8(tempWav);
    std::unique_ptr<ISAAnalysis> reader = source.empty() ? nullptr : CreateSAAnalysis(source.c_str());
    if (reader && !wav.empty()) {
      {
        std::lock_guard lock(prepareMutex_);
        // Checked under the lock just before registering, so a StopPreparing either sees the
        // reader and cancels it or makes this call return first.
        if (prepareStopped_) return false;
        activeReader_ = reader.get();
      }
      const bool written = reader->ConvertToWav(wav.c_str());
      {
        std::lock_guard lock(prepareMutex_);
        activeReader_ = nullptr;
      }
      if (written) input = tempWav;
    }
  }

  MCMediaProbe probe;
  {
    std::lock_guard lock(prepareMutex_);
    if (prepareStopped_) return false;
    activeProbe_ = &probe;
  }
  const std::string inputUtf8 = WideToUtf8(input);
  std::unique_ptr<MCMediaInfo> info(inputUtf8.empty() ? nullptr : probe.Probe(inputUtf8.c_str()));
  {
    std::lock_guard lock(prepareMutex_);
    activeProbe_ = nullptr;
  }
  if (!info) {
    if (removesUnreadable) store->RemoveByKey(key);
    return false;
  }
  bool ok = true;
  if (!record.infoRead) {
    // The page may have changed the row meanwhile; only the probe's part is ours.
    record = store->GetByKey(record.row.key);
    info->path = key;
    record.media = *info;
    record.infoRead = 1;
    record.media.fileSize = static_cast<int64_t>(GetFileSizeByPath(key));
    record.row.durationText = FormatDuration(static_cast<int>(record.media.duration));
    record.row.sizeText = FormatFileSize(static_cast<std::uint64_t>(record.media.fileSize));
    record.row.button = store->GetByKey(record.row.key).row.button;
    ok = store->UpdateByKey(record.row.key, record);
  }
  // On success the caller's copy is replaced with the stored row, looked up by the source path.
  if (ok)
    record = store->GetByKey(key);
  else if (removesUnreadable)
    store->RemoveByKey(key);
  return ok;
}

}  // namespace tw::modules::audiovideo
