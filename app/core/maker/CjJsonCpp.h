#pragma once
// A JSON object builder over jsoncpp: string values, string lists, child
// objects and object lists, written as one compact UTF-8 line with members
// in key order. An empty builder writes "null".
#include <map>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace tw::core {

class CjJsonCpp {
 public:
  virtual ~CjJsonCpp() = default;

  void SetValue(const std::wstring& key, const std::wstring& value);
  void SetList(const std::wstring& key, const std::vector<std::wstring>& values);
  CjJsonCpp& Child(const std::wstring& key);
  void AddObject(const std::wstring& key, const CjJsonCpp& object);

  virtual std::string ToString() const;
  std::wstring ToWString() const;

 protected:
  Json::Value ToJson() const;

  std::map<std::wstring, std::wstring> values;
  std::map<std::wstring, std::vector<std::wstring>> lists;
  std::map<std::wstring, CjJsonCpp> children;
  std::map<std::wstring, std::vector<CjJsonCpp>> objectLists;
};

}  // namespace tw::core
