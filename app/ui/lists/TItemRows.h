#pragma once
// The rows of a page's list: shared items, at most one per path (compared
// exactly), behind one mutex held only briefly. The loading thread appends
// while the UI thread draws; readers copy an item's pointer out and draw
// from that, so a row removed meanwhile never frees an item under them.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tw::ui {

template <class Item>
class TItemRows {
 public:
  using Ptr = std::shared_ptr<Item>;

  int Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
  }
  // Null outside the list.
  Ptr At(int row) const {
    std::lock_guard lock(mutex_);
    return row >= 0 && row < static_cast<int>(items_.size()) ? items_[row] : nullptr;
  }
  std::vector<Ptr> All() const {
    std::lock_guard lock(mutex_);
    return items_;
  }
  // Row of the item with this sequence id, -1 when it is gone.
  int RowOfSeq(std::uint64_t seq) const {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i]->seq == seq) return static_cast<int>(i);
    return -1;
  }
  int RowOf(const Item* item) const {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
  }

  // Appends `make(path)` for every path not listed yet, in order; returns
  // how many, and in `wasEmpty` whether the list had no rows before.
  template <class Make>
  int AddNew(const std::vector<std::wstring>& paths, Make make, bool* wasEmpty) {
    std::lock_guard lock(mutex_);
    if (wasEmpty) *wasEmpty = items_.empty();
    int added = 0;
    for (const auto& path : paths) {
      if (!paths_.insert(path).second) continue;
      items_.push_back(make(path));
      ++added;
    }
    return added;
  }
  // Takes the path for an item that is built outside the lock; false when
  // it is listed already. Then Append the item, or Unreserve the path.
  bool Reserve(const std::wstring& path) {
    std::lock_guard lock(mutex_);
    return paths_.insert(path).second;
  }
  void Append(Ptr item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }
  void Unreserve(const std::wstring& path) {
    std::lock_guard lock(mutex_);
    paths_.erase(path);
  }

  // The row's item, gone from the list with its path; null outside the
  // list. `nowEmpty` tells whether it was the last row.
  Ptr TakeAt(int row, bool* nowEmpty) {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(items_.size())) return nullptr;
    Ptr item = std::move(items_[row]);
    items_.erase(items_.begin() + row);
    paths_.erase(item->path);
    if (nowEmpty) *nowEmpty = items_.empty();
    return item;
  }
  std::vector<Ptr> TakeAll() {
    std::lock_guard lock(mutex_);
    paths_.clear();
    return std::exchange(items_, {});
  }

  // Runs `f` on the item vector under the lock (reordering only).
  template <class F>
  void Reorder(F f) {
    std::lock_guard lock(mutex_);
    f(items_);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Ptr> items_;
  std::set<std::wstring> paths_;
};

}  // namespace tw::ui
