/*
 * Registers class entries in a map keyed by tag without case and builds elements and skins through
 * their stored makers. IsClassOf walks the chain of base tags through the same map.
 */
#include "platform/ui/layout/ObjectFactory.h"

#include "platform/ui/skins/ISkin.h"
#include "platform/ui/SWindow.h"

namespace tw::ui {

bool ObjectFactory::Register(ClassEntry entry, bool replace) {
  auto it = entries_.find(entry.tag);
  if (it != entries_.end() && !replace) return false;
  // The tag is copied first because the entry is moved into the map in the same statement.
  std::wstring tag = entry.tag;
  entries_[tag] = std::move(entry);
  return true;
}

const ClassEntry* ObjectFactory::Find(std::wstring_view tag) const {
  auto it = entries_.find(tag);
  return it == entries_.end() ? nullptr : &it->second;
}

std::unique_ptr<SWindow> ObjectFactory::CreateWindow(std::wstring_view tag) const {
  const ClassEntry* e = Find(tag);
  if (!e || e->kind != ObjectKind::Window || !e->makeWindow) return nullptr;
  auto w = e->makeWindow();
  if (w) w->SetClassEntry(e);
  return w;
}

std::unique_ptr<ISkin> ObjectFactory::CreateSkin(std::wstring_view tag) const {
  const ClassEntry* e = Find(tag);
  if (!e || e->kind != ObjectKind::Skin || !e->makeSkin) return nullptr;
  return e->makeSkin();
}

bool ObjectFactory::IsClassOf(std::wstring_view tag, std::wstring_view name) const {
  const ClassEntry* e = Find(tag);
  if (!e) return false;
  if (e->kind == ObjectKind::Window && IEquals(name, L"window")) return true;
  // A chain longer than the table would be a loop.
  for (size_t guard = 0; e && guard <= entries_.size(); ++guard) {
    if (IEquals(e->tag, name)) return true;
    // An empty base ends the chain; an unregistered base makes Find return null, which ends the
    // loop too.
    if (e->baseTag.empty()) break;
    e = Find(e->baseTag);
  }
  return false;
}

}  // namespace tw::ui
