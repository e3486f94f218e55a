#pragma once
// The updater's command line: "/key" to value, in key order.
#include <map>
#include <string>
#include <vector>

#include "app/core/net/CUniteBase.h"

namespace tw::core {

class CCmdLineParse : public CUniteBase {
 public:
  void SetValue(const std::wstring& key, const std::wstring& value);
  // key="value" items joined by blanks; leading and trailing quotes of each
  // value are stripped first, so a quoted value gets one pair only.
  void Build(std::wstring& out) const;
  // The same items as an argument vector, key=value each (the quotes are
  // command-line syntax, so they are not part of an argument).
  std::vector<std::wstring> BuildArguments() const;

 private:
  std::map<std::wstring, std::wstring> values;
};

}  // namespace tw::core
