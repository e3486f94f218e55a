#pragma once
// Starts another program with an argument vector and waits for it. The
// runner's owner starts, waits and lets it go on one thread; a started
// process is always waited for, so no zombie is left behind.
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tw::core {

class CProcessRunner {
 public:
  static constexpr int kProgramNotFound = 233;
  static constexpr int kStartFailed = 234;
  static constexpr std::size_t kMaxParameterText = 8192;

  CProcessRunner() = default;
  CProcessRunner(const CProcessRunner&) = delete;
  CProcessRunner& operator=(const CProcessRunner&) = delete;
  ~CProcessRunner();

  // 0 on success; 233 when the program does not exist; 234 for any other
  // failure, also when the arguments joined as one command text (blanks
  // between, quotes around those with blanks) exceed 8192 characters.
  int Start(const std::wstring& program, const std::vector<std::wstring>& arguments);
  // Waits without a limit; false when nothing was started or the wait failed.
  bool Wait(std::uint32_t& exitCode);
  // Waits at most timeoutMs. A program still running then is killed and
  // reaped, timedOut is set, and the result is false, as it is when nothing
  // was started or the wait failed.
  bool WaitFor(std::uint32_t timeoutMs, std::uint32_t& exitCode, bool& timedOut);
  // Kills the started program (SIGKILL) and reaps it; false when none runs.
  bool Kill();

  // The arguments as one text, the way the command line shows them.
  static std::wstring JoinArguments(const std::vector<std::wstring>& arguments);

 private:
  pid_t processHandle = -1;
};

}  // namespace tw::core
