// The program's own command line where it enters: exact UTF-8, and the
// double-click path made absolute against the folder the program started in.
#include <gtest/gtest.h>

#include "app/shell/startup/ProgramArguments.h"

using namespace tw::shell;

namespace {

// Each case passes argv and a working folder to ReadProgramArguments; nullopt in `expected` means
// the input is refused.
TEST(ProgramArguments, PathsBecomeAbsoluteAndNamesStayExact) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::string cwd;
    std::optional<CommandLineElements> expected;
  };
  // Relative paths are joined to cwd as they are, without normalising; for example "../x.zip" in
  // "/w" gives "/w/../x.zip". An argument after a verb such as extracthere is a list name, not a
  // path, so it is left unchanged. Bytes that are not valid UTF-8, whether in a path, a verb or
  // cwd, and a relative path with an empty cwd, are all refused.
  const std::vector<Case> cases = {
      {"relative archive", {"doubleClickFile", "rel.zip"}, "/home/u/dl", CommandLineElements{L"doubleClickFile", L"/home/u/dl/rel.zip"}},
      {"working folder is the root", {"doubleClickFile", "a.7z"}, "/", CommandLineElements{L"doubleClickFile", L"/a.7z"}},
      {"dot pieces stay for the file system", {"doubleClickFile", "../x.zip"}, "/w", CommandLineElements{L"doubleClickFile", L"/w/../x.zip"}},
      {"absolute archive unchanged", {"doubleClickFile", "/t/a b.zip"}, "/w", CommandLineElements{L"doubleClickFile", L"/t/a b.zip"}},
      {"a list name is no path", {"extracthere", "Ab3dEf6hIj9kLm0n"}, "/w", CommandLineElements{L"extracthere", L"Ab3dEf6hIj9kLm0n"}},
      {"non-ASCII UTF-8", {"doubleClickFile", "中文.zip"}, "/w", CommandLineElements{L"doubleClickFile", L"/w/中文.zip"}},
      {"nothing", {}, "/w", CommandLineElements{}},
      {"not UTF-8: refused, never another name", {"doubleClickFile", "/t/caf\xE9.zip"}, "/w", std::nullopt},
      {"not UTF-8 in a verb", {"ex\xFF", "x"}, "/w", std::nullopt},
      {"relative with an unknown working folder", {"doubleClickFile", "rel.zip"}, "", std::nullopt},
      {"working folder not UTF-8", {"doubleClickFile", "rel.zip"}, "/d\xE9", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto got = ReadProgramArguments(c.argv, c.cwd, error);
    EXPECT_EQ(got, c.expected) << c.what;
    // The error text must be empty exactly when a value is returned, so every refusal carries a
    // message and no success leaves one behind.
    EXPECT_EQ(error.empty(), got.has_value()) << c.what << ": " << error;
  }
}

}  // namespace
