/*
 * Runs one Office document through the package engine as a mission. Run asks StartDocRun for the
 * source and a part-named output path and hands the pair to COfficeZipEngine. It then reads back
 * what the engine's callbacks left on the item to choose between idle, failed and done. The
 * constructor's callbacks are the only link from the engine: progress goes into the item's atomic
 * percent, and failures go into code and errorText under the item's mutex, which Run reads under
 * the same lock. Run returns 0 on every path except a missing output path.
 */
#include "app/modules/documents/office/COfficeCompressMission.h"

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/FailCause.h"
#include "app/core/text/SizeFormat.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/documents/DocMissionOutcome.h"
#include "app/modules/documents/office/OfficeStrength.h"
#include "app/modules/documents/settings/CDocOutParam.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::documents {

namespace {
constexpr int kRefusedCode = -1;
}  // namespace

COfficeCompressMission::COfficeCompressMission(OfficeItemPtr it, const CDocOutParam& settings)
    : CPOfficeMission(std::move(it)),
      outdir_(settings.outputdir),
      outputType_(settings.outputType),
      model_(settings.model),
      level_(settings.level),
      ratio_(settings.ratio) {
  // Progress arrives on the thread that calls the engine's Run, and percent is atomic, so no lock
  // is taken here.
  engine_.SetJobProgress([this](double percent, int, int, const std::wstring&) { item->percent.store(percent); });
  engine_.SetFailure([this](int code, const std::wstring& message, const std::wstring&) {
    std::lock_guard lock(item->mutex);
    item->code = code;
    item->errorText = message;
  });
}

int COfficeCompressMission::Strength() const {
  return OfficeStrengthFromSettings(model_, level_, ratio_, engine_.Strength());
}

int COfficeCompressMission::Run() {
  const DocRunStart start = StartDocRun(*item, cancelled_, outputType_, outdir_);
  if (start.cancelled) return 0;
  const std::wstring& source = start.source;
  // Written under its part name until the result is whole.
  const std::wstring& output = start.output.partPath;
  if (output.empty()) return kOfficeMissionNoOutput;
  if (!engine_.AddJob(source, output)) {
    // The engine's own refusal text gives way to the page's, unless the
    // package is locked: the row then says so.
    int code = 0;
    {
      std::lock_guard lock(item->mutex);
      code = item->code;
    }
    if (code == kOfficeEncrypted)
      MarkItemFailed(*item, kOfficeEncrypted, FailCauseText(FailCause::Password));
    else
      MarkItemFailed(*item, kRefusedCode, TrText(L"文件格式不正确"));
    return 0;
  }
  // The strength must be set before Run, which reads it once per job.
  engine_.SetStrength(Strength());
  engine_.Run();
  item->runState.exchange(2);

  int code = 0;
  std::wstring message;
  {
    std::lock_guard lock(item->mutex);
    code = item->code;
    message = item->errorText;
  }
  // A cancel takes precedence over any failure the stop produced, so a stopped row goes back to
  // idle instead of showing an error.
  if (cancelled_.load()) {
    MarkItemIdle(*item);
    return 0;
  }
  // Either a code or a message counts as a failure; a code that comes with no text falls back to
  // the format refusal text.
  if (code != 0 || !message.empty()) {
    MarkItemFailed(*item, code, message.empty() ? TrText(L"文件格式不正确") : message);
    return 0;
  }
  if (!KeepSourceWhenNoGain(*item, source, output)) return 0;
  const std::uint64_t outputSize = GetFileSizeByPath(output);
  // A zero-byte output is treated as a refusal and is never committed.
  if (outputSize == 0) {
    MarkItemFailed(*item, kRefusedCode, TrText(L"文件格式不正确"));
    return 0;
  }
  if (!CommitDocOutput(*item, start.output)) return 0;
  item->percent.store(100);
  {
    std::lock_guard lock(item->mutex);
    item->resultSizeText = FormatFileSize(outputSize);
  }
  item->status.exchange(2);
  return 0;
}

bool COfficeCompressMission::Cancel() {
  // A finished row (status 2) is left alone, and no flag is raised after success.
  if (item->status.load() == 2) return true;
  cancelled_.store(true);
  engine_.Stop();
  return true;
}

}  // namespace tw::modules::documents
