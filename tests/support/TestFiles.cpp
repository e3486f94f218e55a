/*
 * Gives tests a folder owned by TempDir, whole-file writes and reads, and existence and size
 * checks that report failure as false or -1. It also offers a sorted listing of a folder, a run of
 * a program by path, and the part-file name of a writer whose process has ended.
 */
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/PartFile.h"
#include "platform/process/CChildProcess.h"

namespace twtest {

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the trailing XXXXXX in the buffer itself and creates the folder; throwing
  // here means no TempDir exists without its folder.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string LeftPartName(const std::string& title, const std::string& extension) {
  // The child exits at once and is reaped, so its id belongs to no live process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  if (child < 0 || ::waitpid(child, nullptr, 0) != child) throw std::runtime_error("no child to end");
  const std::string own = tw::PartFileName(title, extension, false);
  // Splices the child's id between ".twpart-" and the next '-'; with own "a.twpart-4711-x" and
  // child 900 the result is "a.twpart-900-x".
  const std::size_t from = own.find(".twpart-") + 8;
  return own.substr(0, from) + std::to_string(child) + own.substr(own.find('-', from));
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

long long FileSize(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(size);
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  // The iteration order is unspecified and an unreadable folder throws; sorting makes results
  // comparable.
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool RunProgram(const std::vector<std::string>& argv) {
  tw::CChildProcess child;
  tw::CChildProcess::Options options;
  options.program = argv.at(0);
  options.argv = argv;
  std::string error;
  if (!child.Start(options, &error)) return false;
  int status = child.Wait();
  // A start failure or a death by signal also gives false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace twtest
