#pragma once
// Command lines the program took from later starts but had not acted on when
// it ended: one waited behind the close question the user then answered, or
// came while the last job ended. The file manager was told they were taken,
// so nothing would retry them.
#include <string>
#include <vector>

#include "app/shell/handover/CommandLineFrame.h"

namespace tw::shell {

// Starts `program` anew with each command line. The new process waits for
// this one's lock (the channel is withdrawn already) and, once this one has
// ended, runs it as a start for that action would. Each list handed on is
// dated anew, so that the successor's start does not take it for stale. A
// command line that cannot be started has its list removed.
void PassOnHeldCommandLines(const std::vector<CommandLineElements>& held, const std::string& program,
                            const std::wstring& listFolder);

// The desktop ended the program: nothing is started, and the lists of the
// held command lines are removed, since no one will read them.
void DropHeldCommandLines(const std::vector<CommandLineElements>& held, const std::wstring& listFolder);

}  // namespace tw::shell
