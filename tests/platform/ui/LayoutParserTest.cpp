/*
 * Checks that ParseLayout returns either a LayoutNode tree or a LayoutError. The tree keeps tags,
 * attributes, trimmed text and 1-based source lines. The error names the file and the line where
 * the XML breaks.
 */
#include "platform/ui/layout/LayoutParser.h"

#include <gtest/gtest.h>

namespace tw::ui {
namespace {

TEST(LayoutParser, KeepsTagsAttributesTextAndLines) {
  const char* xml =
      "<SOUI title=\"t\">\n"
      "  <root>\n"
      "    <text name=\"a\" colorText=\"#fff\">  提示  </text>\n"
      "    <button name=\"b\"/>\n"
      "  </root>\n"
      "</SOUI>\n";
  auto result = ParseLayout(xml, L"LAYOUT:x");
  ASSERT_TRUE(std::holds_alternative<LayoutNode>(result));
  const auto& node = std::get<LayoutNode>(result);
  EXPECT_EQ(node.tag, L"SOUI");
  EXPECT_EQ(node.line, 1);
  // The attribute is written "title" and found as "TITLE", so lookup ignores case.
  ASSERT_NE(node.Attr(L"TITLE"), nullptr);
  const LayoutNode* root = node.Child(L"root");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->children.size(), 2u);
  // The spaces around the text are trimmed.
  EXPECT_EQ(root->children[0].text, L"提示");
  EXPECT_EQ(root->children[0].line, 3);
  EXPECT_EQ(root->children[1].line, 4);
  EXPECT_EQ(root->children[1].Where(), L"LAYOUT:x:4");
}

TEST(LayoutParser, ReportsFileAndLineOfBrokenXml) {
  auto result = ParseLayout("<SOUI>\n<root>\n<text name=\"a\">\n</root>\n</SOUI>", L"LAYOUT:broken");
  ASSERT_TRUE(std::holds_alternative<LayoutError>(result));
  const auto& err = std::get<LayoutError>(result);
  EXPECT_EQ(err.file, L"LAYOUT:broken");
  EXPECT_EQ(err.line, 4);
  EXPECT_FALSE(err.message.empty());
}

}  // namespace
}  // namespace tw::ui
