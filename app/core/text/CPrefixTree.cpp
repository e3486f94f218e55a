/*
 * Stores words as a radix tree: each node holds a string segment and the word offset where that
 * segment begins, and its children sit in 26 buckets chosen by the folded first character. Insert
 * walks down with FindInsertPoint, which splits a node where the word leaves its segment, then
 * either marks that node terminal or hangs the remaining characters below it. Contains walks the
 * same path without changing anything.
 */
#include "app/core/text/CPrefixTree.h"

#include <utility>

namespace tw::core {

// Leaves other with zero bucket counts and its child arrays moved out, so it keeps no children.
void PrefixNode::MoveFrom(PrefixNode& other) {
  segment = std::move(other.segment);
  start = other.start;
  terminal = other.terminal;
  for (int b = 0; b < kBuckets; ++b) {
    children[b] = std::move(other.children[b]);
    childCounts[b] = std::exchange(other.childCounts[b], 0);
  }
}

void PrefixNode::FreeChildren() {
  for (int b = 0; b < kBuckets; ++b) {
    children[b].reset();
    childCounts[b] = 0;
  }
}

CPrefixTree::CPrefixTree(std::uint16_t mask) : caseMask(mask) {}

wchar_t CPrefixTree::Fold(wchar_t c) const { return static_cast<wchar_t>(c | caseMask); }

// Only letters fold when stored; the input side always ORs the mask.
static wchar_t StoreFold(wchar_t c, std::uint16_t mask) {
  // With mask 0x20, 'G' is stored as 'g', while characters outside A to Z stay as they are; a mask
  // without that bit stores every character unchanged.
  return (mask & 0x20) && c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c | 0x20) : c;
}

// The folded code modulo 26, so unrelated characters can share a bucket; FindChild tells them
// apart by comparing the first character.
int CPrefixTree::Bucket(wchar_t c) const {
  return static_cast<int>(static_cast<std::uint32_t>(Fold(c)) % PrefixNode::kBuckets);
}

PrefixNode* CPrefixTree::FindChild(const PrefixNode& node, wchar_t c) const {
  const int b = Bucket(c);
  const wchar_t folded = Fold(c);
  for (int i = 0; i < node.childCounts[b]; ++i) {
    PrefixNode& child = node.children[b][i];
    if (child.segment[0] == folded) return &child;
  }
  return nullptr;
}

// Grows the bucket by one and moves every existing child into the new array, so references into
// that bucket do not survive this call; the parent itself does not move.
PrefixNode& CPrefixTree::AddChild(PrefixNode& parent, std::wstring segment, std::int32_t start) {
  const int b = Bucket(segment[0]);
  const int n = parent.childCounts[b];
  auto grown = std::make_unique<PrefixNode[]>(n + 1);
  for (int i = 0; i < n; ++i) grown[i].MoveFrom(parent.children[b][i]);
  parent.children[b] = std::move(grown);
  parent.childCounts[b] = n + 1;
  PrefixNode& child = parent.children[b][n];
  child.segment = std::move(segment);
  child.start = start;
  return child;
}

// Example: node "jpg" split at keep 2 becomes "jp", not terminal, with one child "g" at start 2
// that takes over the old terminal flag and children.
void CPrefixTree::SplitNode(PrefixNode& node, std::size_t keep) {
  PrefixNode tail;
  tail.MoveFrom(node);
  node.segment = tail.segment.substr(0, keep);
  node.start = tail.start;
  node.terminal = false;
  tail.segment.erase(0, keep);
  tail.start += static_cast<std::int32_t>(keep);
  AddChild(node, tail.segment, tail.start).MoveFrom(tail);
}

PrefixNode* CPrefixTree::FindInsertPoint(const wchar_t* word, int length, bool& duplicate) {
  duplicate = false;
  PrefixNode* node = &root;
  int i = 0;
  while (i < length) {
    PrefixNode* child = FindChild(*node, word[i]);
    if (!child) return node;
    const std::size_t segLen = child->segment.size();
    std::size_t k = 0;
    while (k < segLen && i + static_cast<int>(k) < length && Fold(word[i + k]) == child->segment[k]) ++k;
    if (k < segLen) {
      SplitNode(*child, k);
      return child;
    }
    i += static_cast<int>(segLen);
    if (i == length) {
      duplicate = child->terminal;
      return child;
    }
    node = child;
  }
  return node;
}

// Inserting "jpeg" after "jpg" splits "jpg" into "jp" and "g", returns "jp" with end 2, and adds
// "eg" at start 2; a word already present is not counted again.
void CPrefixTree::Insert(const wchar_t* word, int length) {
  if (!word || length <= 0) return;
  bool duplicate = false;
  PrefixNode* p = FindInsertPoint(word, length, duplicate);
  if (duplicate) return;
  const int end = p->start + static_cast<int>(p->segment.size());
  if (end == length) {
    if (p->terminal) return;
    p->terminal = true;
  } else {
    std::wstring rest(word + end, word + length);
    for (wchar_t& c : rest) c = StoreFold(c, caseMask);
    AddChild(*p, std::move(rest), end).terminal = true;
  }
  ++wordCount;
}

bool CPrefixTree::Contains(const wchar_t* word, std::size_t length) const {
  if (!word || length == 0) return false;
  const PrefixNode* node = &root;
  std::size_t i = 0;
  while (true) {
    const PrefixNode* child = FindChild(*node, word[i]);
    if (!child) return false;
    const std::size_t segLen = child->segment.size();
    // The word ends inside this segment, so it is only a prefix of stored words.
    if (length - i < segLen) return false;
    for (std::size_t k = 0; k < segLen; ++k)
      if (Fold(word[i + k]) != child->segment[k]) return false;
    i += segLen;
    if (i == length) return child->terminal;
    node = child;
  }
}

}  // namespace tw::core
