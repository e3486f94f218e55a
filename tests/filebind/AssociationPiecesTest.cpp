#include <gtest/gtest.h>

#include "filebind/AssociationCommand.h"
#include "filebind/AssociationTable.h"
#include "filebind/DesktopAssociation.h"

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

TEST(DesktopExecLineTest, QuotesThePathForTheDesktop) {
  EXPECT_EQ("\"/opt/App/TWZip\" doubleClickFile %f", DesktopExecLine(L"/opt/App/TWZip"));
  EXPECT_EQ("\"/opt/a\\$b\\`c\\\\d%%e/TWZip\" doubleClickFile %f", DesktopExecLine(L"/opt/a$b`c\\d%e/TWZip"));
  EXPECT_EQ(std::nullopt, DesktopExecLine(L"/opt/a\"b/TWZip"));
  EXPECT_EQ(std::nullopt, DesktopExecLine(L"/opt/a\nb/TWZip"));
  EXPECT_EQ(std::nullopt, DesktopExecLine(L""));
}

}  // namespace
