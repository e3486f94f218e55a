#pragma once
// Where the program's parts lie, found from the folder that holds one of our
// files (the running program, or an extension library), so that an installed
// copy and a build tree both work wherever they are.
//
// Installed, as a distribution package lays it out:
//   <prefix>/bin/TWZip                the one program a user starts
//   <prefix>/lib/tollwickzip/         private libraries and helper programs
//   <prefix>/share/tollwickzip/       res/, icons/, product.json
// A build tree keeps every part in one folder (build/bin).
#include <string>

namespace tw {

inline constexpr const char* kProgramsSubdir = "bin";
inline constexpr const char* kPartsSubdir = "lib/tollwickzip";
inline constexpr const char* kDataSubdir = "share/tollwickzip";

struct InstallLayout {
  std::string programs;  // TWZip
  std::string parts;     // libraries and helpers the program loads or starts
  std::string data;      // resources, menu icons, product.json
};

// folder: the resolved folder of one of our files, without a trailing slash.
InstallLayout InstallLayoutOf(const std::string& folder);

// The layout of the running program (/proc/self/exe); empty when unknown.
InstallLayout ProgramLayout();
std::string PartsDir();
std::string DataDir();

}  // namespace tw
