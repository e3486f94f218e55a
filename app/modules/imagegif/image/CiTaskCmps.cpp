#include "app/modules/imagegif/image/CiTaskCmps.h"

#include <unistd.h>

#include "app/core/files/AppFolders.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/OutputFile.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/imagegif/CiImgCompressor.h"
#include "app/modules/imagegif/CiImgItemList.h"
#include "app/modules/imagegif/image/CiTaskNotify.h"
#include "app/modules/imagegif/image/ImageTaskWindow.h"

using namespace tw::core;

namespace tw::modules::imagegif {

namespace {
void RemoveOutputFile(const std::wstring& path) {
  if (path.empty()) return;
  if (const auto os = ToOsPath(path); os && !os->empty()) ::unlink(os->c_str());
}
}  // namespace

std::wstring CiTaskCmps::OutputFolder(const CiCmpsParam& settings, const std::wstring& source) {
  std::wstring folder = settings.outputDir.empty() ? GetDesktopDir() + L"/" : settings.outputDir;
  if (settings.outputType == 0) folder = GetParentPath(source);
  folder = RemoveTrailingSlash(folder) + L"/";
  if (GlobalSetting::Instance().doneCreatDir) folder += L"TollwickZip/";
  return folder;
}

void CiTaskCmps::ReportDone(CiTaskNotify& record) {
  if (reported_.exchange(true)) return;
  if (window_) window_->Send(UM_IMG_FILE_DONE, reinterpret_cast<tw::WPARAM>(&record), 0);
}

void CiTaskCmps::ReportCancelled(const std::wstring& output) {
  RemoveOutputFile(output);
  CiTaskNotify record{key_, {}, {}, 1, 0};
  ReportDone(record);
}

bool CiTaskCmps::Run() {
  // Cancel reads started after setting cancelled, and this reads cancelled
  // after setting started: one of the two always sees the other.
  started_.store(true);
  if (cancelled_.load()) {
    ReportCancelled({});
    return true;
  }
  CiTaskNotify record{key_, {}, {}, 0, 0};
  if (list_ == nullptr) {
    ReportDone(record);
    return true;
  }
  if (list_->IndexOf(key_) < 0) {
    record.result = kImgTaskNotListed;
    ReportDone(record);
    return true;
  }
  CiImgItem item = list_->Get(key_);
  const std::wstring folder = OutputFolder(settings_, item.path);
  CreateFolderPath(folder);  // a folder that cannot be made fails the reservation below
  if (item.infoLoaded == 0) ReadImageInfo(item);

  CiTaskNotify started{key_, {}, {}, 0, 0};
  if (window_) window_->Send(UM_IMG_FILE_STARTED, reinterpret_cast<tw::WPARAM>(&started), 0);
  if (cancelled_.load()) {
    ReportCancelled({});
    return true;
  }

  // Checked before the reservation: next to a vanished source, the free
  // name would be the source's own.
  if (!PathExists(item.path)) {
    record.text = TrText(L"源文件不存在");
    record.result = kImgTaskFailed;
    ReportDone(record);
    return true;
  }
  // Reserved under the extension of what the compressor writes, not the
  // source's: a TIFF source becomes a JPEG file named .jpg.
  const OutputFile output =
      ReserveOutputFile(folder, GetFileNameNoExt(item.path), CiImgCompressor::OutputExtension(item.format));
  if (output.empty()) {
    record.text = TrText(L"输出路径错误");
    record.result = kImgTaskNotListed;
    ReportDone(record);
    return true;
  }
  list_->SetOutputPath(key_, output.path);
  list_->SetStatus(key_, -1);
  progress_.Bind(list_, key_);

  CiImgCompressor compressor;
  compressor.Prepare(settings_, item, &progress_);
  bool ok = !cancelled_.load() && compressor.Compress(item.path, output.partPath, item.format);
  if (cancelled_.load()) {
    ReportCancelled(output.partPath);
    return true;
  }
  record.text = compressor.GetErrorText();
  if (ok) {
    record.outputPath = CommitOutputFile(output);
    ok = !record.outputPath.empty();
    if (!ok) record.text = TrText(L"输出路径错误");
  } else {
    RemoveOutputFile(output.partPath);
  }
  record.result = ok ? 0 : kImgTaskFailed;
  ReportDone(record);
  return true;
}

bool CiTaskCmps::Cancel() {
  cancelled_.store(true);
  progress_.Stop();
  if (!started_.load()) ReportCancelled({});
  return true;
}

}  // namespace tw::modules::imagegif
