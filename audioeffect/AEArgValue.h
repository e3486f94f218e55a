// One tagged value of an argument store. A string value owns its text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

enum class AEArgTag : int32_t {
  Int32 = 1,
  UInt32 = 2,
  Int64 = 3,
  UInt64 = 4,
  Float = 5,
  Bool = 6,
  String = 7,
};

class AEArgValue {
public:
  AEArgValue() = default;
  explicit AEArgValue(int32_t v) : value_(v) {}
  explicit AEArgValue(uint32_t v) : value_(v) {}
  explicit AEArgValue(int64_t v) : value_(v) {}
  explicit AEArgValue(uint64_t v) : value_(v) {}
  explicit AEArgValue(float v) : value_(v) {}
  explicit AEArgValue(bool v) : value_(v) {}
  explicit AEArgValue(const char* text) : value_(std::string(text ? text : "")) {}

  AEArgTag Tag() const { return static_cast<AEArgTag>(value_.index() + 1); }

  // The value when it holds a T, else def: a value is never read as
  // another type's bytes.
  template <typename T>
  T Get(T def) const {
    const T* held = std::get_if<T>(&value_);
    return held ? *held : def;
  }
  const char* GetString(const char* def) const {
    const std::string* held = std::get_if<std::string>(&value_);
    return held ? held->c_str() : def;
  }

private:
  // Alternatives in tag order, so the tag is the index plus one.
  std::variant<int32_t, uint32_t, int64_t, uint64_t, float, bool, std::string> value_;
};
