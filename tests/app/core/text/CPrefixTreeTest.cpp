/*
 * Checks CPrefixTree, a compressed prefix tree over wide strings, by inserting words, querying
 * Contains, and walking the node layout directly through the bucketed child arrays of PrefixNode.
 * The constructor argument picks the comparison: with 0x20 lookups ignore case, with 0 they
 * compare exactly. The helpers flatten the buckets so tests can count children and find one by its
 * first character.
 */
#include "app/core/text/CPrefixTree.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tw::core;

namespace {

void InsertAll(CPrefixTree& tree, const std::vector<std::wstring>& words) {
  // Insert takes an explicit int length, so each word's size is narrowed; the words here are
  // short.
  for (const auto& w : words) tree.Insert(w.c_str(), static_cast<int>(w.size()));
}

// Contains is given the whole string's length, so only a complete word from the root can match.
bool Has(const CPrefixTree& tree, const std::wstring& w) { return tree.Contains(w.c_str(), w.size()); }

// Scans every bucket, because a test cannot know which bucket a child went to, and answers the
// first child whose segment begins with `first`, or null. The comparison is exact, so `first` must
// match the stored character.
const PrefixNode* Child(const PrefixNode& node, wchar_t first) {
  for (int b = 0; b < PrefixNode::kBuckets; ++b)
    for (int i = 0; i < node.childCounts[b]; ++i)
      if (node.children[b][i].segment[0] == first) return &node.children[b][i];
  return nullptr;
}

// Sums the per-bucket counts to give the total number of direct children.
int ChildCount(const PrefixNode& node) {
  int n = 0;
  for (int c : node.childCounts) n += c;
  return n;
}

// "mp4", "mp3" and "m4a" share "m", and the first two also share "p". The root therefore gets one
// child "m" with children "p" and "4a", and "p" holds "4" and "3". "mp" ends on an inner node that
// is not a word, and "mp45" runs past a leaf, so neither is found.
TEST(CPrefixTree, SplitsSharedPrefixes) {
  CPrefixTree tree(0x20);
  InsertAll(tree, {L"mp4", L"mp3", L"m4a"});
  EXPECT_TRUE(Has(tree, L"MP4"));
  EXPECT_FALSE(Has(tree, L"mp"));
  EXPECT_FALSE(Has(tree, L"mp45"));
  ASSERT_EQ(ChildCount(tree.Root()), 1);
  const PrefixNode* m = Child(tree.Root(), L'm');
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->segment, L"m");
  EXPECT_EQ(ChildCount(*m), 2);
  const PrefixNode* p = Child(*m, L'p');
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->segment, L"p");
  EXPECT_EQ(p->start, 1);
  EXPECT_EQ(ChildCount(*p), 2);
  EXPECT_NE(Child(*p, L'4'), nullptr);
  EXPECT_NE(Child(*p, L'3'), nullptr);
  ASSERT_NE(Child(*m, L'4'), nullptr);
  EXPECT_EQ(Child(*m, L'4')->segment, L"4a");
}

// Four inserts give three words because the repeated "ab" is not counted again, and "ab" stays a
// word although it has children below it.
TEST(CPrefixTree, TerminalNodesMayHaveChildrenAndDuplicatesCountOnce) {
  CPrefixTree tree(0x20);
  InsertAll(tree, {L"ab", L"abcd", L"abce", L"ab"});
  EXPECT_TRUE(Has(tree, L"ab"));
  EXPECT_TRUE(Has(tree, L"abcd"));
  EXPECT_TRUE(Has(tree, L"abce"));
  EXPECT_FALSE(Has(tree, L"abc"));
  EXPECT_EQ(tree.WordCount(), 3);
  tree.Insert(L"abc", 3);  // an inner node becomes terminal
  EXPECT_TRUE(Has(tree, L"abc"));
  EXPECT_EQ(tree.WordCount(), 4);
}

TEST(CPrefixTree, FoldingSharesBucketsWithoutMixingCharacters) {
  CPrefixTree tree(0x20);
  InsertAll(tree, {L"3gp", L"GIF", L"9x", L"mkv"});
  EXPECT_TRUE(Has(tree, L"3GP"));
  EXPECT_TRUE(Has(tree, L"gif"));
  EXPECT_TRUE(Has(tree, L"9X"));
  EXPECT_TRUE(Has(tree, L"MKV"));
  // "gp" is only the tail of "3gp", and lookups always start at the root.
  EXPECT_FALSE(Has(tree, L"gp"));
}

TEST(CPrefixTree, ExactModeComparesCase) {
  CPrefixTree tree(0);
  InsertAll(tree, {L"Zip"});
  EXPECT_TRUE(Has(tree, L"Zip"));
  EXPECT_FALSE(Has(tree, L"zip"));
}

// An empty word is neither counted nor found, even once the tree holds words.
TEST(CPrefixTree, EmptyTreeAndEmptyWordFindNothing) {
  CPrefixTree tree(0x20);
  EXPECT_FALSE(Has(tree, L"a"));
  tree.Insert(L"", 0);
  EXPECT_EQ(tree.WordCount(), 0);
  InsertAll(tree, {L"a"});
  EXPECT_FALSE(tree.Contains(L"", 0));
}

TEST(CPrefixTree, ManyWordsStayFindable) {
  CPrefixTree tree(0x20);
  std::vector<std::wstring> words;
  // 7919 and 10007 are both prime, so i*7919 % 10007 differs for each i below 10007, giving 2000
  // distinct words. For example, i=2 gives 15838 % 10007 = 5831, that is "ext5831".
  for (int i = 0; i < 2000; ++i) words.push_back(L"ext" + std::to_wstring(i * 7919 % 10007));
  InsertAll(tree, words);
  for (const auto& w : words) EXPECT_TRUE(Has(tree, w)) << w.size();
  // "ext" is a prefix shared by every word, but it was never inserted itself.
  EXPECT_FALSE(Has(tree, L"ext"));
}

}  // namespace
