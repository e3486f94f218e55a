#pragma once
// Where the build tree and the source tree of the running test program are.
// Found at run time, so that no absolute path is compiled in: a clone in
// another folder then shares the compiler cache with this one.
#include <string>

namespace twtest {

// The build tree: the nearest folder above the program holding CMakeCache.txt.
const std::string& BinaryDir();
// The source tree the build tree was configured from.
const std::string& SourceDir();

}  // namespace twtest
