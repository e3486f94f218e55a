#pragma once
// Starts a program that is nobody's child here: an intermediate process
// starts it and ends at once, and is reaped before this call returns. The
// host (a file manager) is thus never left with a child of ours to reap,
// and never reaps one of its own by mistake after a process id is reused.
#include <string>
#include <vector>

// argv[0] included. The program gets default signal handling and an empty
// signal mask; newSession puts it in a session of its own, nullStreams its
// standard streams on /dev/null (else it inherits them). Returns 0 once the
// program runs, else the errno of the failed start (ENOENT, EACCES ...).
// input (may be empty): a file made for the program, removed when the
// program dies or fails before it has taken the file away.
int StartDetachedProcess(const std::string& program, const std::vector<std::string>& argv, bool newSession,
                         bool nullStreams, const std::string& input = {});
