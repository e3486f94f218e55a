#include "app/modules/documents/pdf/CPDFCompressMission.h"

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/SizeFormat.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/documents/DocMissionOutcome.h"
#include "app/modules/documents/pdf/PdfPreset.h"
#include "app/modules/documents/settings/CPDFOutParam.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::documents {

CPDFCompressMission::CPDFCompressMission(OfficeItemPtr it, const CPDFOutParam& settings)
    : CPOfficeMission(std::move(it)),
      outputdir_(settings.outputdir),
      outputType_(settings.outputType),
      model_(settings.model),
      level_(settings.level),
      ratio_(settings.ratio) {
  runner_.SetProgressCallback([this](double percent, int, int) {
    item->percent.store(percent);
    // A cancel that came just as the run cleared its flag still stops it.
    if (cancelled_.load()) runner_.SetCancelFlag();
  });
  runner_.SetFailureCallback([this](int code, const std::wstring& message, const std::wstring&) {
    std::lock_guard lock(item->mutex);
    item->code = code;
    item->errorText = TrText(message);
  });
}

int CPDFCompressMission::Run() {
  const DocRunStart start = StartDocRun(*item, cancelled_, outputType_, outputdir_);
  if (start.cancelled) return 0;
  const std::wstring& source = start.source;
  // Written under its part name until the result is whole.
  const std::wstring& output = start.output.partPath;
  if (output.empty()) return kPdfMissionNoOutput;
  // The runner clears its flag when it starts: a cancel that came before
  // must not be lost to it.
  if (!cancelled_.load()) {
    const PdfPreset p = PdfPresetOf(model_, level_, ratio_);
    runner_.Run(source, output, p.preset, p.resolution);
  }
  item->runState.exchange(2);

  if (cancelled_.load()) {
    MarkItemIdle(*item);
    return 0;
  }
  int code = 0;
  {
    std::lock_guard lock(item->mutex);
    code = item->code;
  }
  if (code != 0) {
    // The runner has left its code and message in the item.
    DeleteItemOutput(*item);
    item->status.exchange(3);
    return 0;
  }
  if (!PathExists(output)) {
    MarkItemFailed(*item, CGhostscriptRunner::kNoPages, TrText(L"压缩失败"));
    return 0;
  }
  if (!KeepSourceWhenNoGain(*item, source, output)) return 0;
  const std::wstring sizeText = FormatFileSize(GetFileSizeByPath(output));
  if (!CommitDocOutput(*item, start.output)) return 0;
  {
    std::lock_guard lock(item->mutex);
    item->resultSizeText = sizeText;
  }
  item->percent.store(100);
  item->status.exchange(2);
  return 0;
}

bool CPDFCompressMission::Cancel() {
  if (item->status.load() == 2) return true;
  cancelled_.store(true);
  runner_.SetCancelFlag();
  return true;
}

}  // namespace tw::modules::documents
