#pragma once
// Builds a path part by part with exactly one separator between parts.
#include <string>

namespace tw::core {

class CPathAppend {
 public:
  virtual ~CPathAppend() = default;
  void Append(const std::wstring& part);

  std::wstring path;
};

}  // namespace tw::core
