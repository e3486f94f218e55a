/*
 * Builds a jsoncpp tree from four key-ordered maps and writes it in compact form, with UTF-8 kept
 * as is. Keys and values pass through a lossy wide-to-UTF-8 conversion.
 */
#include "app/core/maker/CjJsonCpp.h"

#include <json/json.h>

#include "platform/base/TextCodec.h"

namespace tw::core {

namespace {

std::string Utf8(const std::wstring& text) { return tw::WideToUtf8Lossy(text); }

}  // namespace

void CjJsonCpp::SetValue(const std::wstring& key, const std::wstring& value) { values[key] = value; }

void CjJsonCpp::SetList(const std::wstring& key, const std::vector<std::wstring>& list) { lists[key] = list; }

CjJsonCpp& CjJsonCpp::Child(const std::wstring& key) { return children[key]; }

void CjJsonCpp::AddObject(const std::wstring& key, const CjJsonCpp& object) { objectLists[key].push_back(object); }

Json::Value CjJsonCpp::ToJson() const {
  Json::Value root;  // null until a member is set
  // The maps are written in turn, so a key used in two of them ends with the later map's entry;
  // for example, a child replaces a list of the same key.
  for (const auto& [key, value] : values) root[Utf8(key)] = Utf8(value);
  for (const auto& [key, list] : lists) {
    Json::Value& array = root[Utf8(key)] = Json::Value(Json::arrayValue);
    for (const auto& item : list) array.append(Utf8(item));
  }
  for (const auto& [key, child] : children) root[Utf8(key)] = child.ToJson();
  for (const auto& [key, list] : objectLists) {
    Json::Value& array = root[Utf8(key)] = Json::Value(Json::arrayValue);
    for (const auto& item : list) array.append(item.ToJson());
  }
  return root;
}

std::string CjJsonCpp::ToString() const {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, ToJson());
}

// Converts the UTF-8 text back to wide characters; characters that do not convert are lost.
std::wstring CjJsonCpp::ToWString() const { return tw::Utf8ToWideLossy(ToString()); }

}  // namespace tw::core
