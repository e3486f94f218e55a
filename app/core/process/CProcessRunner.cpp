/*
 * Starts one child process at a time, tracks it by pid, and reaps it by waiting, with or without a
 * time limit. A pid of zero or less means no child, and each path that ends tracking sets it to
 * -1. The destructor and a new Start both wait for a child that is still tracked, so they block
 * until it exits.
 */
#include "app/core/process/CProcessRunner.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

#include "app/core/files/OsPath.h"
#include "platform/process/ProcessSpawn.h"

namespace tw::core {

CProcessRunner::~CProcessRunner() {
  std::uint32_t ignored = 0;
  if (processHandle > 0) Wait(ignored);
}

std::wstring CProcessRunner::JoinArguments(const std::vector<std::wstring>& arguments) {
  std::wstring text;
  for (const std::wstring& a : arguments) {
    if (!text.empty()) text += L' ';
    // Arguments that contain a blank are quoted only to measure the joined length against
    // kMaxParameterText; the child receives the arguments unjoined.
    text += a.find(L' ') == std::wstring::npos ? a : L"\"" + a + L"\"";
  }
  return text;
}

int CProcessRunner::Start(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  if (JoinArguments(arguments).size() > kMaxParameterText) return kStartFailed;
  const auto path = ToOsPath(program);
  if (!path || path->empty()) return kProgramNotFound;
  std::vector<std::string> args;
  for (const std::wstring& a : arguments) {
    auto os = ToOsPath(a);
    if (!os) return kStartFailed;
    args.push_back(std::move(*os));
  }
  // The previous child is waited for only after every argument has converted, so a rejected start
  // leaves it tracked.
  if (processHandle > 0) {
    std::uint32_t ignored = 0;
    Wait(ignored);
  }
  pid_t pid = -1;
  const int err = tw::SpawnProcess(*path, args, pid);
  // A missing program (ENOENT) maps to kProgramNotFound, and any other spawn error maps to
  // kStartFailed.
  if (err != 0) return err == ENOENT ? kProgramNotFound : kStartFailed;
  processHandle = pid;
  return 0;
}

bool CProcessRunner::Wait(std::uint32_t& exitCode) {
  if (processHandle <= 0) return false;
  int code = 0;
  const bool ok = tw::WaitProcess(processHandle, code);
  processHandle = -1;
  if (ok) exitCode = static_cast<std::uint32_t>(code);
  return ok;
}

bool CProcessRunner::WaitFor(std::uint32_t timeoutMs, std::uint32_t& exitCode, bool& timedOut) {
  timedOut = false;
  if (processHandle <= 0) return false;
  // Time-outs above INT_MAX ms are clamped so that the int parameter cannot turn negative.
  const int limit = static_cast<int>(std::min<std::uint32_t>(timeoutMs, INT_MAX));
  int code = 0;
  switch (tw::WaitProcessFor(processHandle, limit, code)) {
    case tw::WaitOutcome::Exited:
      processHandle = -1;
      exitCode = static_cast<std::uint32_t>(code);
      return true;
    case tw::WaitOutcome::TimedOut:
      timedOut = true;
      // Kill sends SIGKILL and reaps the child, so a timed-out child leaves no zombie behind.
      Kill();
      return false;
    case tw::WaitOutcome::Failed:
      break;
  }
  // The child is not ours to wait for any more.
  processHandle = -1;
  return false;
}

bool CProcessRunner::Kill() {
  if (processHandle <= 0) return false;
  ::kill(processHandle, SIGKILL);
  std::uint32_t ignored = 0;
  Wait(ignored);
  return true;
}

}  // namespace tw::core
