/*
 * Builds archives for the ask tests through FileBit7zHandle: MakeArchive writes each named file
 * into its own source folder under the temp folder, compresses them into one archive beside it,
 * and fails the current test if the handle reports any error. MakeEncrypted calls it with a fixed
 * pair of files.
 */
#pragma once
// Archives the ask tests make with the front: "small.txt" and "large.txt"
// under the password "right" (names encrypted on request), and plain
// archives of named files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/archive/FileBit7zHandle.h"
#include "platform/base/TextCodec.h"
#include "tests/fixtures/archive/ArchiveFixtures.h"

namespace twtest {

inline std::wstring MakeArchive(const tw::testing::TempFolder& work, const std::string& name,
                                const std::vector<std::pair<std::string, std::string>>& files, int format,
                                const std::wstring& password = L"", bool encryptNames = false) {
  // The src- prefix gives each archive its own input folder, so archives in one temp folder share
  // no files.
  const std::filesystem::path src = work / ("src-" + name);
  std::filesystem::create_directories(src);
  std::vector<std::wstring> sources;
  for (const auto& [file, content] : files) {
    std::ofstream(src / file) << content;
    sources.push_back(tw::Utf8ToWideLossy((src / file).string()));
  }
  tw::archive::FileBit7zHandle handle;
  handle.password = password;
  handle.encryptHeaders = encryptNames;
  handle.level = 5;
  bool failed = false;
  // Any error callback marks failure; the archive path is returned either way.
  handle.SetErrorCallback([&](int, const std::wstring&, std::wstring) { failed = true; });
  const std::wstring archive = tw::Utf8ToWideLossy(work / name);
  handle.Compress(sources, archive, format);
  EXPECT_FALSE(failed);
  return archive;
}

inline const std::string& LargeText() {
  // 200000 bytes of x, built once and shared by every call.
  static const std::string text(200000, 'x');
  return text;
}

inline std::wstring MakeEncrypted(const tw::testing::TempFolder& work, const std::string& name, bool encryptNames,
                                  int format = tw::archive::Format7z) {
  return MakeArchive(work, name, {{"small.txt", "small secret"}, {"large.txt", LargeText()}}, format, L"right",
                     encryptNames);
}

}  // namespace twtest
