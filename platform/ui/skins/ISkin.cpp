/*
 * Handles the attributes every skin shares and passes any other name to the subclass's
 * OnAttribute. Px scales lengths written for 100 percent to the skin's own scale.
 */
#include "platform/ui/skins/ISkin.h"

#include "platform/ui/paint/Scale.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

AttrResult ISkin::SetAttribute(std::wstring_view name, std::wstring_view value, const SkinLoadContext& ctx) {
  if (IEquals(name, L"name")) {
    name_ = std::wstring(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"tip")) {
    tip_ = std::wstring(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"scale")) {
    auto v = ParseInt(value);
    // The scale must lie in 100..300 but is not snapped to a step, so 110 is taken as is.
    if (!v || *v < kScaleMin || *v > kScaleMax) return AttrResult::Refused;
    scale_ = *v;
    return AttrResult::Ok;
  }
  return OnAttribute(name, value, ctx);
}

// Example: 3 at scale 125 gives 3.75, which rounds to 4.
int ISkin::Px(int value100) const { return ScaleByDpi(value100, scale_); }

}  // namespace tw::ui
