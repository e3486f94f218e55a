#pragma once
// Where a user's output is written. A run fills a hidden part file beside the
// output's name and gives it that name only when the output is whole, so that
// whatever ends the process (a kill, a crash, a power cut) no file under a
// result's name is incomplete; a killed run's part files are removed when a
// later run first writes into the same folder.
//
// The name is picked when the run starts, as free names always were: the
// first of "title.ext", "title_1.ext", ... that neither exists nor is held by
// another output of this process. The part file, made exclusively and named
// after the final name, is what holds it: removing the part file (a run that
// ends without a result) frees the name again. The rename at the end never
// replaces a file; if another program took the name meanwhile, the output
// takes the next free one.
#include <string>

namespace tw::core {

struct OutputFile {
  std::wstring path;      // the name the result will have
  std::wstring partPath;  // the file the writer fills until then
  std::wstring title;     // what the name is made of
  std::wstring extension;
  bool empty() const { return path.empty(); }
};

// Holds a free name "folder/title.ext", else "folder/title_N.ext" (N = 1 ...
// 65534), and makes its part file (empty). Empty when no name is free, a name
// would reach 260 UTF-16 units, or the part file cannot be made.
OutputFile ReserveOutputFile(const std::wstring& folder, const std::wstring& title, const std::wstring& extension);

// Removes the part files that writers which have gone left directly in a
// folder; ReserveOutputFile does so the first time it meets a folder.
void SweepPartFiles(const std::wstring& folder);

// Renames the part file to the output's name, or when that was taken
// meanwhile to the next free "title_N.ext", never over an existing file.
// Returns the name the output now has; empty when the part file could not be
// renamed, after removing it.
std::wstring CommitOutputFile(const OutputFile& output);

}  // namespace tw::core
