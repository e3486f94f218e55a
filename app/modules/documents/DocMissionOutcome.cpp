/*
 * Sets up and tears down the output of one document mission kept in a CPOfficeItem. StartDocRun
 * clears the item's output path and progress, then, unless cancelled, ReserveDocOutput makes the
 * folder, marks the item running and reserves a part file whose path becomes the item's output
 * path. After the run, KeepSourceWhenNoGain may put a copy of the source in place of a larger
 * output, and CommitDocOutput gives the part file its final name. Failure and cancel go through
 * MarkItemFailed and MarkItemIdle, both of which first delete the current output through
 * DeleteItemOutput. The item's path and text fields are changed under item.mutex, while status,
 * runState and percent are atomics set outside it.
 */
#include "app/modules/documents/DocMissionOutcome.h"

#include <mutex>

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/OutputFile.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/UiBridge.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::documents {

std::wstring DocOutputFolder(const std::wstring& source, int outputType, const std::wstring& outputdir) {
  // Any output type other than 0 uses outputdir; the trailing slash is stripped first so that the
  // folder ends in exactly one "/" (outputdir "/out/" gives "/out/").
  std::wstring folder = RemoveTrailingSlash(outputType == 0 ? GetParentPath(source) : outputdir) + L"/";
  if (GlobalSetting::Instance().doneCreatDir) folder += L"TollwickZip/";
  return folder;
}

namespace {
constexpr int kPathErrorCode = -3;
}  // namespace

OutputFile ReserveDocOutput(CPOfficeItem& item, int outputType, const std::wstring& outputdir) {
  const std::wstring folder = DocOutputFolder(item.path, outputType, outputdir);
  if (!CreateFolderPath(folder)) {
    MarkItemFailed(item, kPathErrorCode, TrText(L"输出路径错误"));
    return {};
  }
  {
    std::lock_guard lock(item.mutex);
    item.code = 0;
    item.errorText.clear();
  }
  item.status.exchange(1);
  item.runState.exchange(1);
  // Held by its part file: a second mission cannot take the same name.
  OutputFile output = ReserveOutputFile(folder, item.title, item.extension);
  // No free name could be reserved: the same path error code -3 as a folder that cannot be made.
  if (output.empty()) {
    MarkItemFailed(item, kPathErrorCode, TrText(L"输出路径错误"));
    return {};
  }
  // The output path is set only once the reservation has succeeded, so that a later MarkItemFailed
  // or MarkItemIdle deletes this part file.
  std::lock_guard lock(item.mutex);
  item.outputPath = output.partPath;
  return output;
}

DocRunStart StartDocRun(CPOfficeItem& item, const std::atomic<bool>& cancelled, int outputType,
                        const std::wstring& outputdir) {
  DocRunStart start;
  {
    std::lock_guard lock(item.mutex);
    item.outputPath.clear();
    start.source = item.path;
  }
  item.percent.store(0);
  if (cancelled.load()) {
    MarkItemIdle(item);
    start.cancelled = true;
    return start;
  }
  start.output = ReserveDocOutput(item, outputType, outputdir);
  return start;
}

bool KeepSourceWhenNoGain(CPOfficeItem& item, const std::wstring& source, const std::wstring& output) {
  // An output as large as the source is also replaced: with sourceSize 1000, an output of 1000 or
  // 1200 bytes becomes a copy of the source, and 900 bytes is kept.
  if (GetFileSizeByPath(output) < item.sourceSize || CopyFileReplace(source, output)) return true;
  MarkItemFailed(item, kPathErrorCode, TrText(L"输出路径错误"));
  return false;
}

bool CommitDocOutput(CPOfficeItem& item, const OutputFile& output) {
  const std::wstring path = CommitOutputFile(output);
  if (path.empty()) {
    MarkItemFailed(item, kPathErrorCode, TrText(L"输出路径错误"));
    return false;
  }
  std::lock_guard lock(item.mutex);
  item.outputPath = path;
  return true;
}

void DeleteItemOutput(CPOfficeItem& item) {
  std::wstring output;
  {
    std::lock_guard lock(item.mutex);
    // The swap takes the path out and empties the item's field under the lock; the file is deleted
    // after the lock is released.
    output.swap(item.outputPath);
  }
  if (!output.empty()) ShellDeleteFile(output);
}

void MarkItemFailed(CPOfficeItem& item, int code, const std::wstring& text) {
  DeleteItemOutput(item);
  {
    std::lock_guard lock(item.mutex);
    item.code = code;
    item.errorText = text;
  }
  item.runState.exchange(2);
  item.status.exchange(3);
}

void MarkItemIdle(CPOfficeItem& item) {
  DeleteItemOutput(item);
  {
    std::lock_guard lock(item.mutex);
    item.code = 0;
    item.errorText.clear();
  }
  item.percent.store(0);
  item.status.exchange(0);
  item.runState.exchange(0);
}

}  // namespace tw::modules::documents
