/*
 * Builds skins from a skin node and stores them by case-insensitive name, with one loaded skin per
 * scale plus a cache of clones. Load creates each skin through the factory, applies its attributes
 * and passes it to Add. Get returns the loaded skin of the exact scale, or clones the nearest one
 * and caches the clone. Add, Get and Has each hold the mutex while they touch the map.
 */
#include "platform/ui/skins/SkinPool.h"

#include <cstdlib>

namespace tw::ui {

int SkinPool::Load(const LayoutNode& skinNode, const ObjectFactory& factory, const SkinLoadContext& ctx,
                   std::vector<LayoutError>* errors) {
  int count = 0;
  for (const auto& node : skinNode.children) {
    auto skin = factory.CreateSkin(node.tag);
    if (!skin) {
      if (errors) errors->push_back({node.file, node.line, L"unknown skin class \"" + node.tag + L"\""});
      continue;
    }
    // The scale first: pictures are taken as made for it.
    if (auto* s = node.Attr(L"scale")) skin->SetAttribute(L"scale", *s, ctx);
    for (const auto& a : node.attrs) {
      if (IEquals(a.name, L"scale")) continue;
      AttrResult r = skin->SetAttribute(a.name, a.value, ctx);
      // Refused and unknown attributes are reported but do not drop the skin.
      if (r != AttrResult::Ok && errors) {
        errors->push_back({node.file, node.line,
                           (r == AttrResult::Unknown ? L"unknown skin attribute \"" : L"bad value of \"") + a.name +
                               L"\"=\"" + a.value + L"\""});
      }
    }
    // The name is checked only after all attributes are applied; a skin left without one is
    // reported and not counted.
    if (skin->Name().empty()) {
      if (errors) errors->push_back({node.file, node.line, L"skin without name"});
      continue;
    }
    Add(SkinPtr(std::move(skin)));
    ++count;
  }
  return count;
}

bool SkinPool::Has(std::wstring_view name) const {
  std::lock_guard lock(mutex_);
  return skins_.find(name) != skins_.end();
}

void SkinPool::Add(SkinPtr skin) {
  std::lock_guard lock(mutex_);
  // A skin with the same name and scale replaces the loaded one. The clone cache is emptied in
  // either case, so no copy of an older skin is handed out.
  auto& entry = skins_[skin->Name()];
  for (auto& s : entry.made) {
    if (s->Scale() == skin->Scale()) {
      s = skin;
      entry.scaled.clear();
      return;
    }
  }
  entry.made.push_back(std::move(skin));
  entry.scaled.clear();
}

SkinPtr SkinPool::Get(std::wstring_view name, int scale) const {
  std::lock_guard lock(mutex_);
  auto it = skins_.find(name);
  if (it == skins_.end() || it->second.made.empty()) return nullptr;
  const Entry& e = it->second;
  SkinPtr nearest;
  for (const auto& s : e.made) {
    if (s->Scale() == scale) return s;
    // Ties keep the skin met first: with skins at 100 and 200, a request for 150 clones the one at
    // 100 if it was loaded first.
    if (!nearest || std::abs(s->Scale() - scale) < std::abs(nearest->Scale() - scale)) nearest = s;
  }
  auto cached = e.scaled.find(scale);
  if (cached != e.scaled.end()) return cached->second;
  SkinPtr copy(nearest->CloneAtScale(scale));
  // scaled is mutable, so the const Get can fill it while holding the lock.
  e.scaled[scale] = copy;
  return copy;
}

}  // namespace tw::ui
