#pragma once
// Named skins. A name may have skins made for several scales; a lookup at a
// scale without its own skin gets a copy of the nearest one scaled to it.
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/skins/ISkin.h"
#include "platform/ui/layout/LayoutParser.h"
#include "platform/ui/layout/ObjectFactory.h"

namespace tw::ui {

class SkinPool {
 public:
  // Every child of a "skin" node is one skin: the tag names its class.
  // Problems go to `errors`; returns how many skins were taken.
  int Load(const LayoutNode& skinNode, const ObjectFactory& factory, const SkinLoadContext& ctx,
           std::vector<LayoutError>* errors);
  void Add(SkinPtr skin);
  SkinPtr Get(std::wstring_view name, int scale) const;
  bool Has(std::wstring_view name) const;

 private:
  struct Entry {
    std::vector<SkinPtr> made;              // as loaded, one per scale
    mutable std::map<int, SkinPtr> scaled;  // copies made on demand
  };
  // Skins are loaded at start-up; copies at other scales are made on
  // demand, possibly by a dialog on a worker thread.
  mutable std::mutex mutex_;
  std::map<std::wstring, Entry, ILessCmp> skins_;  // guarded by mutex_
};

}  // namespace tw::ui
