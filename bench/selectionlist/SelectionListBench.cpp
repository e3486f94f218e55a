// Reads a selection list of 5,000 to 80,000 distinct paths of one folder (the
// list a file manager writes for a large selection), as the main window does
// on its thread. The goal: time grows in proportion to the paths, and 80,000
// paths take well under a second, so the window never freezes on a list.
//
// Usage: bench_selectionlist [largest count]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/shell/verbs/SelectionListReader.h"
#include "platform/base/TextCodec.h"
#include "shellext/SelectionListFile.h"

using namespace tw::shell;

int main(int argc, char** argv) {
  const int largest = argc > 1 ? std::atoi(argv[1]) : 80000;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tw-bench-lists-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (int count = 5000; count <= largest; count *= 2) {
    std::vector<std::wstring> paths;
    paths.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) paths.push_back(L"/home/user/Pictures/holiday_picture_" + std::to_wstring(i) + L".jpg");
    const auto name = WriteSelectionListFile(folder.string(), paths);
    if (!name) {
      std::fprintf(stderr, "cannot write the list\n");
      return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const SelectionList list = ReadSelectionList(tw::Utf8ToWideLossy(folder.string()) + L"/", *name);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%6d paths: %8.1f ms (%zu accepted)\n", count, ms, list.accepted.size());
  }
  std::filesystem::remove_all(folder);
  return 0;
}
