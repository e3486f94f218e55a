#pragma once
// One translation pack: root "language" (name, guid), "fonts" with font
// updates by font name, and "context" nodes of "message" entries, each a
// "source" text and its "translation".
#include <map>
#include <optional>
#include <string>

#include "platform/ui/layout/LayoutNode.h"

namespace tw::ui {

class LanguagePack {
 public:
  // False when the node is not a "language" node.
  bool Load(const LayoutNode& language);

  const std::wstring& Name() const { return name_; }
  const std::wstring& Guid() const { return guid_; }
  std::optional<std::wstring> Find(const std::wstring& source, const std::wstring& context) const;
  // Font descriptions by font name ("default" -> "face:...,size:...").
  const std::map<std::wstring, std::wstring>& Fonts() const { return fonts_; }

 private:
  std::wstring name_;
  std::wstring guid_;
  std::map<std::wstring, std::wstring> fonts_;
  // context -> source -> translation
  std::map<std::wstring, std::map<std::wstring, std::wstring>> contexts_;
};

}  // namespace tw::ui
