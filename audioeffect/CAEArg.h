// The argument store behind IAEArg: scalars and arrays under independent keys.
#pragma once

#include "audioeffect/AEArgValue.h"
#include "audioeffect/include/twAudioEffect.h"

#include <map>
#include <string>
#include <vector>

// Implements IAEArg with value semantics: copying duplicates both maps, so copies never share
// strings or arrays.
class CAEArg : public IAEArg {
public:
  CAEArg() = default;
  CAEArg(const CAEArg&) = default;
  CAEArg& operator=(const CAEArg&) = default;
  ~CAEArg() override = default;

  void CopyFrom(const IAEArg* other) override;

  // The overload chosen by the argument's static type picks the stored tag, so the same number
  // passed as int32_t and as int64_t is stored under different tags.
  void SetArg(const char* key, const char* text) override;
  void SetArg(const char* key, bool value) override;
  void SetArg(const char* key, float value) override;
  void SetArg(const char* key, uint64_t value) override;
  void SetArg(const char* key, int64_t value) override;
  void SetArg(const char* key, uint32_t value) override;
  void SetArg(const char* key, int32_t value) override;

  // Each getter returns def unless the key holds exactly its type.
  int32_t GetInt(const char* key, int32_t def) const override;
  uint32_t GetUInt(const char* key, uint32_t def) const override;
  int64_t GetInt64(const char* key, int64_t def) const override;
  uint64_t GetUInt64(const char* key, uint64_t def) const override;
  float GetFloat(const char* key, float def) const override;
  bool GetBool(const char* key, bool def) const override;
  const char* GetString(const char* key, const char* def) const override;

  // An array takes the type of its first element; later values of another type are ignored.
  void AddArrayArg(const char* key, const char* text) override;
  void AddArrayArg(const char* key, bool value) override;
  void AddArrayArg(const char* key, float value) override;
  void AddArrayArg(const char* key, uint64_t value) override;
  void AddArrayArg(const char* key, int64_t value) override;
  void AddArrayArg(const char* key, uint32_t value) override;
  void AddArrayArg(const char* key, int32_t value) override;

  int32_t GetArrayInt(const char* key, uint32_t index, int32_t def) const override;
  uint32_t GetArrayUInt(const char* key, uint32_t index, uint32_t def) const override;
  int64_t GetArrayInt64(const char* key, uint32_t index, int64_t def) const override;
  uint64_t GetArrayUInt64(const char* key, uint32_t index, uint64_t def) const override;
  float GetArrayFloat(const char* key, uint32_t index, float def) const override;
  bool GetArrayBool(const char* key, uint32_t index, bool def) const override;
  const char* GetArrayString(const char* key, uint32_t index, const char* def) const override;
  // 0 for a key that has no array, even when the same key holds a scalar.
  int GetArraySize(const char* key) const override;
  void RemoveArray(const char* key) override;
  void RemoveArrayAt(const char* key, uint32_t index) override;

private:
  const AEArgValue* FindScalar(const char* key) const;
  const AEArgValue* FindElement(const char* key, uint32_t index) const;
  void Store(const char* key, AEArgValue value);
  void Append(const char* key, AEArgValue value);

  // Shared lookup for the typed scalar getters: a missing key or a different tag gives def.
  template <typename T>
  T Scalar(const char* key, T def) const {
    const AEArgValue* v = FindScalar(key);
    return v ? v->Get<T>(def) : def;
  }
  template <typename T>
  T Element(const char* key, uint32_t index, T def) const {
    const AEArgValue* v = FindElement(key, index);
    return v ? v->Get<T>(def) : def;
  }

  // std::less<> lets lookups take a string_view without building a temporary string.
  std::map<std::string, AEArgValue, std::less<>> scalars_;
  // Each vector holds values of a single tag, a rule Append keeps.
  std::map<std::string, std::vector<AEArgValue>, std::less<>> arrays_;
};
