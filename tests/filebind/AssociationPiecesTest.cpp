#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "filebind/AssociationCommand.h"
#include "filebind/AssociationRegistry.h"
#include "filebind/AssociationTable.h"
#include "filebind/DesktopAssociation.h"
#include "platform/registry/MemoryRegistryBackend.h"
#include "tests/support/TestFiles.h"

namespace {

TEST(SplitStringTest, EveryPieceCounts) {
  using V = std::vector<std::wstring>;
  EXPECT_EQ(V{}, SplitString(L"", L','));
  EXPECT_EQ((V{L".zip", L"", L".rar"}), SplitString(L".zip,,.rar", L','));
  EXPECT_EQ((V{L".zip", L".rar", L""}), SplitString(L".zip,.rar,", L','));
  EXPECT_EQ((V{L".zip"}), SplitString(L".zip", L','));
}

TEST(AssociationTableTest, RowsFollowTheirRule) {
  ASSERT_EQ(41u, GetAllAssociationExtensions().size());
  ASSERT_EQ(41u, GetAssociationTable().size());
  EXPECT_EQ(L".zip", GetAllAssociationExtensions().front());
  EXPECT_EQ(L".crx", GetAllAssociationExtensions().back());
  const AssociationEntry z01 = FindAssociation(L".z01");
  EXPECT_EQ(L"TWZip.z01", z01.progId);
  EXPECT_EQ(L"z01File", z01.typeName);
  EXPECT_EQ(L"4", z01.iconIndex);
  EXPECT_EQ(L"7", FindAssociation(L".xz").iconIndex);
  EXPECT_EQ(L"", FindAssociation(L".ZIP").progId);  // keys are lower case
  EXPECT_EQ(L"", FindAssociation(L"zip").progId);
  EXPECT_TRUE(IsAssociationProgId(L"TWZip.gz"));
  EXPECT_FALSE(IsAssociationProgId(L""));
  EXPECT_FALSE(IsAssociationProgId(L"Other.gz"));
}

TEST(RemoveAssociationStrongTest, DeletesOnlyTreesOfItsOwnProgIds) {
  tw::Registry registry(std::make_unique<tw::MemoryRegistryBackend>());
  const tw::RegistryKey classes = tw::Registry::Root(tw::RegRoot::ClassesRoot);
  tw::RegistryKey key;
  for (const wchar_t* path : {L"Other.zip\\Shell", L"TWZip.zip\\Shell"}) {
    ASSERT_EQ(tw::kRegSuccess, registry.CreateKey(classes, path, tw::kKeyAllAccess, &key));
  }
  const std::string before = registry.Dump();
  RemoveAssociationStrong(registry, L".zip", L"Other.zip");
  RemoveAssociationStrong(registry, L".zip", L"");
  RemoveAssociationStrong(registry, L"", L"TWZip.zip");
  EXPECT_EQ(before, registry.Dump());
  RemoveAssociationStrong(registry, L".zip", L"TWZip.zip");
  EXPECT_EQ(tw::kRegFileNotFound, registry.OpenKey(classes, L"TWZip.zip", tw::kKeyRead, &key));
  EXPECT_EQ(tw::kRegSuccess, registry.OpenKey(classes, L"Other.zip\\Shell", tw::kKeyRead, &key));
}

TEST(WriteAssociationTest, RefusesWhatTheCommandCannotCarry) {
  tw::Registry registry(std::make_unique<tw::MemoryRegistryBackend>());
  const std::string empty = registry.Dump();
  EXPECT_FALSE(WriteAssociation(registry, L".zip", L"", L"TWZip.zip", L"\"x\",8", L"zipFile"));
  EXPECT_FALSE(WriteAssociation(registry, L".zip", L"/a\"b", L"TWZip.zip", L"\"x\",8", L"zipFile"));
  EXPECT_FALSE(WriteAssociation(registry, L".zip", std::wstring(237, L'p'), L"TWZip.zip", L"i", L"zipFile"));
  EXPECT_EQ(empty, registry.Dump());
  // 236 units plus the 23 of the command fill the 259 a buffer of 260 holds.
  EXPECT_TRUE(WriteAssociation(registry, L".zip", std::wstring(236, L'p'), L"TWZip.zip", L"i", L"zipFile"));
}

TEST(DesktopExecLineTest, QuotesThePathForTheDesktop) {
  EXPECT_EQ("\"/opt/App/TWZip\" doubleClickFile %f", DesktopExecLine(L"/opt/App/TWZip"));
  EXPECT_EQ("\"/opt/a\\$b\\`c\\\\d%%e/TWZip\" doubleClickFile %f", DesktopExecLine(L"/opt/a$b`c\\d%e/TWZip"));
  EXPECT_EQ(std::nullopt, DesktopExecLine(L"/opt/a\"b/TWZip"));
  EXPECT_EQ(std::nullopt, DesktopExecLine(L"/opt/a\nb/TWZip"));
  EXPECT_EQ(std::nullopt, DesktopExecLine(L""));
}

// A cache tool that never ends holds the caller only for the limit, and is
// stopped rather than left behind.
TEST(NotifyDesktopTest, AHungCacheToolIsStoppedAtTheLimit) {
  twtest::TempDir root("notify");
  const std::string data = root / "data";
  std::filesystem::create_directories(data + "/applications");
  const std::string tool = root / "tool";
  const std::string mark = root / "started";
  twtest::WriteFile(tool, "#!/bin/sh\necho $$ > " + mark + "\nexec sleep 600\n");
  ASSERT_EQ(0, chmod(tool.c_str(), 0755));
  const char* before = getenv("XDG_DATA_HOME");
  const std::string saved = before ? before : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  NotifyDesktop(tool, std::chrono::milliseconds(300));
  if (before) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(std::filesystem::exists(mark));
  const pid_t pid = std::stoi(twtest::ReadFile(mark));
  EXPECT_NE(0, kill(pid, 0));  // gone and reaped
}

}  // namespace
