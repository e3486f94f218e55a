#pragma once
// Compact prefix tree of wide words with optional case folding, used to ask
// whether a file extension is in a fixed list. Lookups allocate nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tw::core {

struct PrefixNode {
  static constexpr int kBuckets = 26;

  std::wstring segment;
  std::int32_t start = 0;
  bool terminal = false;
  // Each bucket holds an array of children told apart by their first character.
  std::unique_ptr<PrefixNode[]> children[kBuckets];
  std::int32_t childCounts[kBuckets] = {};

  // Takes over another node's contents (used when a bucket grows).
  void MoveFrom(PrefixNode& other);
  void FreeChildren();
};

class CPrefixTree {
 public:
  explicit CPrefixTree(std::uint16_t caseMask = 0x20);
  CPrefixTree(const CPrefixTree&) = delete;
  CPrefixTree& operator=(const CPrefixTree&) = delete;

  void Insert(const wchar_t* word, int length);
  bool Contains(const wchar_t* word, std::size_t length) const;
  std::int64_t WordCount() const { return wordCount; }
  const PrefixNode& Root() const { return root; }

 private:
  wchar_t Fold(wchar_t c) const;
  int Bucket(wchar_t c) const;
  PrefixNode* FindChild(const PrefixNode& node, wchar_t c) const;
  PrefixNode& AddChild(PrefixNode& parent, std::wstring segment, std::int32_t start);
  void SplitNode(PrefixNode& node, std::size_t keep);
  PrefixNode* FindInsertPoint(const wchar_t* word, int length, bool& duplicate);

  std::int64_t wordCount = 0;
  PrefixNode root;
  std::uint16_t caseMask;
};

}  // namespace tw::core
