#pragma once
// Files that are not whole yet. A writer fills a file under a hidden part
// name beside the name it is to have, ".<title>.twpart-<owner>.<extension>",
// and renames it when it is whole, so no file under a final name is ever
// incomplete, whatever ends the process. The owner piece names the writing
// process (its id, its start time and the boot it runs in), so that a part
// file whose writer has gone (killed, crashed, power lost) can be told from
// one still being written, by any later process, and removed. A folder under
// a part name is a writer's staging place, filled and emptied by that writer
// alone; it goes with its writer as a part file does.
#include <string>

namespace tw {

// The part name for a file "<title>.<extension>" (names, not paths; the
// extension may be empty or hold dots, "7z.001"). A short extension stays
// last, so writers that choose a format by it still do; a long one is taken
// as more of the title. Without `unique` one title and extension give one
// name per process; with it a random piece makes each call's name its own.
// Fits a file name's 255 bytes whatever the final name's length: a long
// title is cut (at a character boundary) and a digest of it added.
std::string PartFileName(const std::string& title, const std::string& extension, bool unique);

// Makes a new part file beside `path` (a name in an open folder, or a path
// with AT_FDCWD), exclusively and never through a link, opened with `flags`
// (O_RDWR or O_WRONLY) and `mode`; its descriptor, with its name or path in
// `part`, or -1 with errno.
int CreatePartBeside(int folderFd, const std::string& path, int flags, unsigned mode, std::string& part);

// Whether a file name has the part form.
bool IsPartFileName(const std::string& name);

// Whether a part file or part folder in an open folder was left by a writer
// that has gone: its process has ended (or is another process now under the
// same id), or it was written in an earlier boot of this machine. False for a
// name not of the part form, for anything but a regular file or a folder (a
// link is never one), for a part another user owns, and for a part of a
// process that is still running (this one included) or that cannot be read.
bool IsAbandonedPartFile(int folderFd, const std::string& name);

// Renames `from` to `to` (names in one open folder, or paths with
// AT_FDCWD) unless something exists at `to`: 0, else the errno, EEXIST when
// `to` exists. A file system that cannot rename without replacing gets a
// hard link and an unlink; one without links (whatever errno says "not
// supported") a test and a rename.
int RenameNoReplace(int folderFd, const char* from, const char* to);

// Removes every abandoned part file directly in an open folder (not below
// it), and every abandoned part folder with what it holds, never following a
// link; the number of parts removed. The descriptor stays the caller's.
int RemoveAbandonedPartFiles(int folderFd);

namespace testing {
// Makes the process information of `pid` fail to read with `error`, as it
// does for another user's process under hidepid (0: read it again).
void RefuseProcessReads(const std::string& pid, int error);
}  // namespace testing

}  // namespace tw
