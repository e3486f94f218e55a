#pragma once
// What the Office and PDF missions leave in their item: the folder and name
// their output goes to, a failure, or an idle row after a cancel. Each removes the
// output the mission had reserved.
#include <atomic>
#include <string>

#include "app/core/files/OutputFile.h"
#include "app/ui/lists/CPOfficeItem.h"

namespace tw::modules::documents {

// Next to the source (output type 0) or in outputdir, with one "/" at the
// end and the program's subfolder when that option is on.
std::wstring DocOutputFolder(const std::wstring& source, int outputType, const std::wstring& outputdir);
// Makes the output folder, marks the item running and reserves a free
// output name there; its part file, which the run writes, is the item's
// output path until CommitDocOutput. Empty after marking the item failed
// ("输出路径错误") when either cannot be had.
core::OutputFile ReserveDocOutput(ui::CPOfficeItem& item, int outputType, const std::wstring& outputdir);
// How a run starts: the item without output path or progress; then, unless
// `cancelled` is already set (the item is idle again), its output reserved
// as ReserveDocOutput does.
struct DocRunStart {
  std::wstring source;
  core::OutputFile output;  // empty when cancelled or when none could be had
  bool cancelled = false;
};
DocRunStart StartDocRun(ui::CPOfficeItem& item, const std::atomic<bool>& cancelled, int outputType,
                        const std::wstring& outputdir);
// No gain (an output at least as large as the item's source): the output
// becomes a copy of the source. False after marking the item failed
// ("输出路径错误") when the copy fails.
bool KeepSourceWhenNoGain(ui::CPOfficeItem& item, const std::wstring& source, const std::wstring& output);
// Gives the whole output its name, which becomes the item's output path.
// False after marking the item failed ("输出路径错误") when it cannot.
bool CommitDocOutput(ui::CPOfficeItem& item, const core::OutputFile& output);
// Removes the item's output, if any, and clears its output path.
void DeleteItemOutput(ui::CPOfficeItem& item);
// Failed (status 3, processed) with the code and text.
void MarkItemFailed(ui::CPOfficeItem& item, int code, const std::wstring& text);
// Idle again with empty texts, as before the run.
void MarkItemIdle(ui::CPOfficeItem& item);

}  // namespace tw::modules::documents
