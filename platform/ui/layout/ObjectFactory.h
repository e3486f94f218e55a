#pragma once
// Object factories keyed by tag: each entry makes one element or skin class
// and names the tag of the class it extends. An element's class test answers
// its tag, every base tag up the chain and, for elements, "window".
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/text/UiText.h"

namespace tw::ui {

class SWindow;
class ISkin;

enum class ObjectKind { Window, Skin };

struct ClassEntry {
  std::wstring tag;
  std::wstring baseTag;  // empty for the root classes
  ObjectKind kind = ObjectKind::Window;
  std::function<std::unique_ptr<SWindow>()> makeWindow;
  std::function<std::unique_ptr<ISkin>()> makeSkin;
};

class ObjectFactory {
 public:
  // False when the tag is taken and `replace` is off; the old entry stays.
  bool Register(ClassEntry entry, bool replace = false);
  const ClassEntry* Find(std::wstring_view tag) const;
  // Null for an unknown tag or one of the other kind.
  std::unique_ptr<SWindow> CreateWindow(std::wstring_view tag) const;
  std::unique_ptr<ISkin> CreateSkin(std::wstring_view tag) const;
  // Does the class of `tag` answer `name`?
  bool IsClassOf(std::wstring_view tag, std::wstring_view name) const;

  template <class T>
  bool RegisterWindow(std::wstring tag, std::wstring baseTag, bool replace = false) {
    return Register({std::move(tag), std::move(baseTag), ObjectKind::Window,
                     [] { return std::unique_ptr<SWindow>(new T()); }, nullptr},
                    replace);
  }
  template <class T>
  bool RegisterSkin(std::wstring tag, std::wstring baseTag, bool replace = false) {
    return Register({std::move(tag), std::move(baseTag), ObjectKind::Skin, nullptr,
                     [] { return std::unique_ptr<ISkin>(new T()); }},
                    replace);
  }

 private:
  std::map<std::wstring, ClassEntry, ILessCmp> entries_;
};

// Every class of the toolkit itself, in one list.
void RegisterToolkitClasses(ObjectFactory& factory);

}  // namespace tw::ui
