/*
 * Stores effect arguments in two string-keyed maps, one of single tagged values and one of arrays,
 * behind the IAEArg setters and getters. Setters build an AEArgValue and pass it to Store, which
 * replaces, or Append, which adds at the end for the same type only. Getters find the value and
 * read it only when its tag matches the requested type; otherwise they return the caller's
 * default. Scalars and arrays never share entries, so one key can name both.
 */
#include "audioeffect/CAEArg.h"

#include <string_view>

namespace {
// A null key looks up the same entry as an empty key, so no lookup below dereferences null.
std::string_view KeyOf(const char* key) { return key ? std::string_view(key) : std::string_view(); }
}  // namespace

void CAEArg::CopyFrom(const IAEArg* other) {
  // Only another CAEArg can be copied; any other IAEArg, null, or this object itself leaves the
  // store unchanged.
  const auto* source = dynamic_cast<const CAEArg*>(other);
  if (!source || source == this) return;
  // Both maps are replaced as a whole, so keys that were only here are lost.
  scalars_ = source->scalars_;
  arrays_ = source->arrays_;
}

void CAEArg::Store(const char* key, AEArgValue value) {
  auto k = KeyOf(key);
  // The map's transparent comparator lets the view be looked up without building a string; a
  // string is built only when a new key is inserted.
  auto it = scalars_.find(k);
  if (it == scalars_.end()) {
    scalars_.emplace(std::string(k), std::move(value));
  } else {
    // Replacing keeps the key but can change its type: an int32 overwritten by a float is then
    // readable only as float.
    it->second = std::move(value);
  }
}

void CAEArg::Append(const char* key, AEArgValue value) {
  auto k = KeyOf(key);
  auto it = arrays_.find(k);
  // A missing key gets an empty array, which accepts any first value; that value's tag then fixes
  // the array's type, and later values of another tag, such as a float appended to an int32 array,
  // are dropped without notice.
  if (it == arrays_.end()) it = arrays_.emplace(std::string(k), std::vector<AEArgValue>()).first;
  // An array holds one type only.
  if (!it->second.empty() && it->second.front().Tag() != value.Tag()) return;
  it->second.push_back(std::move(value));
}

const AEArgValue* CAEArg::FindScalar(const char* key) const {
  auto it = scalars_.find(KeyOf(key));
  return it == scalars_.end() ? nullptr : &it->second;
}

const AEArgValue* CAEArg::FindElement(const char* key, uint32_t index) const {
  auto it = arrays_.find(KeyOf(key));
  if (it == arrays_.end() || index >= it->second.size()) return nullptr;
  return &it->second[index];
}

void CAEArg::SetArg(const char* key, const char* text) { Store(key, AEArgValue(text)); }
void CAEArg::SetArg(const char* key, bool value) { Store(key, AEArgValue(value)); }
void CAEArg::SetArg(const char* key, float value) { Store(key, AEArgValue(value)); }
void CAEArg::SetArg(const char* key, uint64_t value) { Store(key, AEArgValue(value)); }
void CAEArg::SetArg(const char* key, int64_t value) { Store(key, AEArgValue(value)); }
void CAEArg::SetArg(const char* key, uint32_t value) { Store(key, AEArgValue(value)); }
void CAEArg::SetArg(const char* key, int32_t value) { Store(key, AEArgValue(value)); }

// There is no conversion between types: after SetArg("n", int32_t{5}), GetUInt("n", 7) returns 7
// while GetInt("n", 0) returns 5.
int32_t CAEArg::GetInt(const char* key, int32_t def) const { return Scalar(key, def); }
uint32_t CAEArg::GetUInt(const char* key, uint32_t def) const { return Scalar(key, def); }
int64_t CAEArg::GetInt64(const char* key, int64_t def) const { return Scalar(key, def); }
uint64_t CAEArg::GetUInt64(const char* key, uint64_t def) const { return Scalar(key, def); }
float CAEArg::GetFloat(const char* key, float def) const { return Scalar(key, def); }
bool CAEArg::GetBool(const char* key, bool def) const { return Scalar(key, def); }
// The pointer refers into the stored string, so it stays valid only until the key is set again,
// the store is copied over, or the store is destroyed.
const char* CAEArg::GetString(const char* key, const char* def) const {
  const AEArgValue* v = FindScalar(key);
  return v ? v->GetString(def) : def;
}

void CAEArg::AddArrayArg(const char* key, const char* text) { Append(key, AEArgValue(text)); }
void CAEArg::AddArrayArg(const char* key, bool value) { Append(key, AEArgValue(value)); }
void CAEArg::AddArrayArg(const char* key, float value) { Append(key, AEArgValue(value)); }
void CAEArg::AddArrayArg(const char* key, uint64_t value) { Append(key, AEArgValue(value)); }
void CAEArg::AddArrayArg(const char* key, int64_t value) { Append(key, AEArgValue(value)); }
void CAEArg::AddArrayArg(const char* key, uint32_t value) { Append(key, AEArgValue(value)); }
void CAEArg::AddArrayArg(const char* key, int32_t value) { Append(key, AEArgValue(value)); }

int32_t CAEArg::GetArrayInt(const char* key, uint32_t index, int32_t def) const {
  // A missing key, an index past the end and a type mismatch all give def.
  return Element(key, index, def);
}
uint32_t CAEArg::GetArrayUInt(const char* key, uint32_t index, uint32_t def) const {
  return Element(key, index, def);
}
int64_t CAEArg::GetArrayInt64(const char* key, uint32_t index, int64_t def) const {
  return Element(key, index, def);
}
uint64_t CAEArg::GetArrayUInt64(const char* key, uint32_t index, uint64_t def) const {
  return Element(key, index, def);
}
float CAEArg::GetArrayFloat(const char* key, uint32_t index, float def) const {
  return Element(key, index, def);
}
bool CAEArg::GetArrayBool(const char* key, uint32_t index, bool def) const {
  return Element(key, index, def);
}
const char* CAEArg::GetArrayString(const char* key, uint32_t index, const char* def) const {
  const AEArgValue* v = FindElement(key, index);
  return v ? v->GetString(def) : def;
}

int CAEArg::GetArraySize(const char* key) const {
  auto it = arrays_.find(KeyOf(key));
  return it == arrays_.end() ? 0 : static_cast<int>(it->second.size());
}

void CAEArg::RemoveArray(const char* key) {
  auto it = arrays_.find(KeyOf(key));
  if (it != arrays_.end()) arrays_.erase(it);
}

void CAEArg::RemoveArrayAt(const char* key, uint32_t index) {
  auto it = arrays_.find(KeyOf(key));
  if (it == arrays_.end() || index >= it->second.size()) return;
  // Later elements move down by one index.
  it->second.erase(it->second.begin() + index);
}
