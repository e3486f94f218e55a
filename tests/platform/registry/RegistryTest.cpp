/*
 * Checks the Registry front end against both storage backends, running each test once over an
 * in-memory store and once over a file in a temporary folder. Each test creates or opens keys
 * through the fixture's helpers and works on them through the returned handles. Many tests then
 * compare the whole store with the text Dump produces: a fixed header line, one bracketed line per
 * key and one name=data line per value. That text also shows that classes-root keys are stored
 * under the current user's Software\Classes.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "platform/registry/FileRegistryBackend.h"
#include "platform/registry/MemoryRegistryBackend.h"
#include "tests/support/TestFiles.h"

namespace tw {
namespace {

// Every behaviour holds for both backends.
class RegistryTest : public ::testing::TestWithParam<bool> {
 protected:
  // A true parameter selects the file backend, rooted at cfg/registry inside a fresh temporary
  // folder, and false selects the memory backend; the instantiation at the end names these cases
  // File and Memory.
  void SetUp() override {
    if (GetParam()) {
      folder_ = std::make_unique<twtest::TempDir>("regtest");
      const std::filesystem::path dir = folder_->Path();
      reg_ = std::make_unique<Registry>(std::make_unique<FileRegistryBackend>((dir / "cfg/registry").string()));
    } else {
      reg_ = std::make_unique<Registry>(std::make_unique<MemoryRegistryBackend>());
    }
  }

  // Uses EXPECT rather than ASSERT, so a failed creation is recorded and the test carries on with
  // a key that was never opened.
  RegistryKey Create(RegRoot root, std::wstring_view path, unsigned access = kKeyAllAccess) {
    RegistryKey key;
    EXPECT_EQ(kRegSuccess, reg_->CreateKey(Registry::Root(root), path, access, &key));
    return key;
  }
  // Reads with a 260-unit buffer, the size probed by QueryAnswersMoreDataWhenTheBufferIsTooSmall,
  // where 259 characters is the longest value that fits.
  std::wstring Query(const RegistryKey& key, std::wstring_view name, RegStatus expect = kRegSuccess) {
    std::wstring data;
    EXPECT_EQ(expect, reg_->QueryStringValue(key, name, 260, &data));
    return data;
  }

  // Declared before reg_, so it is destroyed after it: the registry and its file go away before
  // the temporary folder is removed.
  std::unique_ptr<twtest::TempDir> folder_;
  std::unique_ptr<Registry> reg_;
};

// Writing through the classes root and reading back through CurrentUser, with a differently cased
// path, shows that both views reach one key.
TEST_P(RegistryTest, ClassesRootIsTheUsersSoftwareClasses) {
  const RegistryKey zip = Create(RegRoot::ClassesRoot, L".zip");
  ASSERT_EQ(kRegSuccess, reg_->SetStringValue(zip, L"", L"TWZip.zip"));
  RegistryKey same;
  ASSERT_EQ(kRegSuccess,
            reg_->OpenKey(Registry::Root(RegRoot::CurrentUser), L"SOFTWARE\\classes\\.ZIP", kKeyRead, &same));
  EXPECT_EQ(L"TWZip.zip", Query(same, L""));
  EXPECT_EQ(
      "TWZip registry 1\n"
      "[Software]\n"
      "[Software\\Classes]\n"
      "[Software\\Classes\\.zip]\n"
      "@=\"TWZip.zip\"\n",
      reg_->Dump());
}

// The MYVALUE write replaces the value created as MyValue while Dump keeps the first spelling; the
// accented path shows that case folding covers letters beyond ASCII.
TEST_P(RegistryTest, NamesIgnoreCaseAndKeepTheCaseTheyWereCreatedWith) {
  const RegistryKey key = Create(RegRoot::CurrentUser, L"Outer\\Inner");
  ASSERT_EQ(kRegSuccess, reg_->SetStringValue(key, L"MyValue", L"1"));
  ASSERT_EQ(kRegSuccess, reg_->SetStringValue(key, L"MYVALUE", L"2"));
  const RegistryKey again = Create(RegRoot::CurrentUser, L"OUTER\\inner\\Ünïcode");
  const RegistryKey folded = Create(RegRoot::CurrentUser, L"outer\\INNER\\üNÏCODE");
  ASSERT_EQ(kRegSuccess, reg_->SetStringValue(folded, L"", L"x"));
  EXPECT_EQ(L"2", Query(key, L"myvalue"));
  EXPECT_EQ(L"x", Query(again, L""));
  EXPECT_EQ(
      "TWZip registry 1\n"
      "[Outer]\n"
      "[Outer\\Inner]\n"
      "\"MyValue\"=\"2\"\n"
      "[Outer\\Inner\\Ünïcode]\n"
      "@=\"x\"\n",
      reg_->Dump());
}

TEST_P(RegistryTest, QueryAnswersMoreDataWhenTheBufferIsTooSmall) {
  const RegistryKey key = Create(RegRoot::CurrentUser, L"K");
  // A value of n units needs n + 1: fits (259) needs 260, long (260) needs 261, and the emoji
  // value (258 units plus a pair) also needs 261, so only fits passes a 260-unit buffer.
  const std::wstring fits(259, L'a');
  ASSERT_EQ(kRegSuccess, reg_->SetStringValue(key, L"fits", fits));
  ASSERT_EQ(kRegSuccess, reg_->SetStringValue(key, L"long", fits + L"b"));
  // An emoji takes two UTF-16 units, as it would in a Windows buffer.
  ASSERT_EQ(kRegSuccess, reg_->SetStringValue(key, L"emoji", std::wstring(258, L'a') + L"\U0001F600"));
  std::wstring data = L"untouched";
  std::size_t needed = 0;
  EXPECT_EQ(kRegSuccess, reg_->QueryStringValue(key, L"fits", 260, &data, &needed));
  EXPECT_EQ(fits, data);
  EXPECT_EQ(260u, needed);
  data = L"untouched";
  // On kRegMoreData the needed size is still reported, but the output string is left as it was.
  EXPECT_EQ(kRegMoreData, reg_->QueryStringValue(key, L"long", 260, &data, &needed));
  EXPECT_EQ(261u, needed);
  EXPECT_EQ(L"untouched", data);
  EXPECT_EQ(kRegMoreData, reg_->QueryStringValue(key, L"emoji", 260, &data, &needed));
  EXPECT_EQ(kRegFileNotFound, reg_->QueryStringValue(key, L"missing", 260, &data));
}

TEST_P(RegistryTest, AccessRightsOfAHandleAreEnforced) {
  Create(RegRoot::CurrentUser, L"K");
  RegistryKey readOnly;
  ASSERT_EQ(kRegSuccess, reg_->OpenKey(Registry::Root(RegRoot::CurrentUser), L"K", kKeyRead, &readOnly));
  EXPECT_EQ(kRegAccessDenied, reg_->SetStringValue(readOnly, L"", L"x"));
  EXPECT_EQ(kRegAccessDenied, reg_->DeleteValue(readOnly, L""));
  EXPECT_EQ(kRegAccessDenied, reg_->ClearKey(readOnly));
  RegistryKey writeOnly;
  ASSERT_EQ(kRegSuccess, reg_->OpenKey(Registry::Root(RegRoot::CurrentUser), L"K", kKeyWrite, &writeOnly));
  EXPECT_EQ(kRegAccessDenied, reg_->QueryStringValue(writeOnly, L"", 260, nullptr));
  // A default-constructed handle is never open, so it gives kRegInvalidHandle rather than an
  // access error.
  EXPECT_EQ(kRegInvalidHandle, reg_->QueryStringValue(RegistryKey(), L"", 260, nullptr));
}

TEST_P(RegistryTest, BadKeyNamesAreRefused) {
  RegistryKey key;
  const RegistryKey hkcu = Registry::Root(RegRoot::CurrentUser);
  // Leading, trailing or doubled separators and control characters all make a name invalid; the
  // streamed size tells which case failed.
  for (std::wstring_view bad : {L"\\lead", L"trail\\", L"a\\\\b", L"line\nfeed", L"tab\tname"}) {
    EXPECT_EQ(kRegInvalidParameter, reg_->CreateKey(hkcu, bad, kKeyAllAccess, &key)) << bad.size();
  }
  // 255 characters is the longest key name accepted; one more is refused.
  EXPECT_EQ(kRegInvalidParameter, reg_->CreateKey(hkcu, std::wstring(256, L'k'), kKeyAllAccess, &key));
  EXPECT_EQ(kRegSuccess, reg_->CreateKey(hkcu, std::wstring(255, L'k'), kKeyAllAccess, &key));
}

TEST_P(RegistryTest, DeletingValuesKeysAndTrees) {
  const RegistryKey hkcr = Registry::Root(RegRoot::ClassesRoot);
  const RegistryKey cmd = Create(RegRoot::ClassesRoot, L"TWZip.zip\\Shell\\Open\\Command");
  ASSERT_EQ(kRegSuccess, reg_->SetStringValue(cmd, L"", L"run"));

  EXPECT_EQ(kRegSuccess, reg_->DeleteValue(cmd, L""));
  EXPECT_EQ(kRegFileNotFound, reg_->DeleteValue(cmd, L""));
  // DeleteKey refuses, with kRegAccessDenied, a key that still has subkeys; DeleteTree below
  // removes a whole subtree.
  EXPECT_EQ(kRegAccessDenied, reg_->DeleteKey(hkcr, L"TWZip.zip\\Shell"));  // it has subkeys
  EXPECT_EQ(kRegSuccess, reg_->DeleteKey(hkcr, L"twzip.zip\\shell\\open\\command"));
  EXPECT_EQ(kRegFileNotFound, reg_->DeleteKey(hkcr, L"TWZip.zip\\Shell\\Open\\Command"));

  // The handle outlived its key.
  EXPECT_EQ(kRegKeyDeleted, reg_->SetStringValue(cmd, L"", L"again"));
  EXPECT_EQ(kRegKeyDeleted, reg_->QueryStringValue(cmd, L"", 260, nullptr));

  Create(RegRoot::ClassesRoot, L"Other");
  // DeleteTree matches without regard to case and takes the key with its remaining Shell and Open
  // subkeys, but leaves Other and the Software\Classes chain above it.
  EXPECT_EQ(kRegSuccess, reg_->DeleteTree(hkcr, L"TWZIP.ZIP"));
  EXPECT_EQ(kRegFileNotFound, reg_->DeleteTree(hkcr, L"TWZip.zip"));
  // An empty name never means "the whole view".
  EXPECT_EQ(kRegInvalidParameter, reg_->DeleteTree(hkcr, L""));
  EXPECT_EQ(kRegInvalidParameter, reg_->DeleteKey(hkcr, L""));
  EXPECT_EQ(
      "TWZip registry 1\n"
      "[Software]\n"
      "[Software\\Classes]\n"
      "[Software\\Classes\\Other]\n",
      reg_->Dump());
}

// ClearKey drops both the key's values and its subkeys (here the default value and UserChoice),
// and the key itself stays in the dump.
TEST_P(RegistryTest, ClearKeyEmptiesAKeyButKeepsIt) {
  const RegistryKey exts = Create(RegRoot::CurrentUser, L"Exts\\.zip\\UserChoice");
  ASSERT_EQ(kRegSuccess, reg_->SetStringValue(exts, L"ProgId", L"Other"));
  RegistryKey zip;
  ASSERT_EQ(kRegSuccess, reg_->OpenKey(Registry::Root(RegRoot::CurrentUser), L"Exts\\.zip", kKeyAllAccess, &zip));
  ASSERT_EQ(kRegSuccess, reg_->SetStringValue(zip, L"", L"v"));
  EXPECT_EQ(kRegSuccess, reg_->ClearKey(zip));
  EXPECT_EQ(
      "TWZip registry 1\n"
      "[Exts]\n"
      "[Exts\\.zip]\n",
      reg_->Dump());
}

TEST_P(RegistryTest, OpeningAMissingKeyFails) {
  RegistryKey key;
  // After a failed OpenKey the out handle stays closed.
  EXPECT_EQ(kRegFileNotFound, reg_->OpenKey(Registry::Root(RegRoot::ClassesRoot), L".rar", kKeyRead, &key));
  EXPECT_FALSE(key.IsOpen());
  // The classes-root handle itself gives kRegFileNotFound while Software\Classes does not yet
  // exist in this store.
  EXPECT_EQ(kRegFileNotFound, reg_->QueryStringValue(Registry::Root(RegRoot::ClassesRoot), L"", 260, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Backends, RegistryTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

}  // namespace
}  // namespace tw
