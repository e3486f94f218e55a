#pragma once
// Values in insertion order with a map from key to position. The container
// operations do not lock: the owner holds `lock` around every use.
#include <map>
#include <mutex>
#include <vector>

namespace tw::core {

template <class KEY, class VALUE>
class JNVector {
 public:
  // The text thrown (as a wide-string pointer) for a key that is not listed.
  static constexpr const wchar_t* kMissingKey = L"call JNVector<KEY, VALUE>::Get(KEY key):\n在数组中找不到对应的key";

  // A new key appends; a listed key has its value replaced in place.
  void Add(const KEY& key, const VALUE& value) {
    auto it = index.find(key);
    if (it != index.end()) {
      values[it->second] = value;
      return;
    }
    index.emplace(key, values.size());
    values.push_back(value);
  }

  bool Has(const KEY& key) const { return index.count(key) != 0; }

  VALUE& Get(const KEY& key) {
    auto it = index.find(key);
    if (it == index.end()) throw kMissingKey;
    return values[it->second];
  }

  VALUE GetAt(std::size_t position) const { return position < values.size() ? values[position] : VALUE{}; }

  void RemoveAt(std::size_t position) {
    if (position >= values.size()) return;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(position));
    for (auto it = index.begin(); it != index.end();) {
      if (it->second == position) {
        it = index.erase(it);
        continue;
      }
      if (it->second > position) --it->second;
      ++it;
    }
  }

  std::vector<KEY> Keys() const {
    std::vector<KEY> keys;
    keys.reserve(index.size());
    for (const auto& entry : index) keys.push_back(entry.first);
    return keys;
  }

  std::size_t Count() const { return values.size(); }

  void Clear() {
    values.clear();
    index.clear();
  }

  std::vector<VALUE> values;
  std::map<KEY, std::size_t> index;
  std::mutex lock;
};

}  // namespace tw::core
