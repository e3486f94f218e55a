#pragma once
// Helpers for tests that make their fixtures at run time: a temporary folder
// per test, whole-file reads and writes, and outside programs run by path.
#include <string>
#include <vector>

namespace twtest {

// A fresh folder in the temporary folder, named "<prefix>-XXXXXX"; removed
// with everything in it on destruction. Throws when it cannot be made.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "twtest");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
long long FileSize(const std::string& path);  // -1 when missing
std::vector<std::string> ListDir(const std::string& path);  // names, sorted

// The name of the part file "title.extension" that a writer which has ended
// left: this process's part name under the id of a child that has exited.
std::string LeftPartName(const std::string& title, const std::string& extension);

// Runs argv[0] (an absolute path) with the rest as arguments, no shell,
// standard streams to /dev/null; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& argv);

}  // namespace twtest
