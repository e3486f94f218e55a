#pragma once
// Where an element goes in its parent.
//
// `pos` has two or four coordinates. Each is a length with a reference:
//   "10"   from the parent's left or top     "-10", "-0"  from its right or bottom
//   "|-5"  from the parent's centre           "30%"        a share of the parent
//   "[4"   after the previous sibling's end   "]4"         before its start
//   "@40"  (third or fourth only) a size from the first or second coordinate
// With two coordinates the size comes from `size` (or width and height).
//
// `size`: a length, -1 (wrap the content) or -2 (match the parent).
// In "hbox"/"vbox" parents: `weight` shares the free room, `layout_gravity`
// places the child across, `extend` is the room kept around it.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/paint/Scale.h"

namespace tw::ui {

enum class PosRef { Start, End, Center, Percent, PrevEnd, PrevStart, Size };

struct PosItem {
  PosRef ref = PosRef::Start;
  Dim offset;
  float percent = 0;
};

enum class SizeMode { Fixed, Wrap, Match };

struct SizeSpec {
  SizeMode mode = SizeMode::Wrap;
  Dim dim;
};

enum class Gravity { Start, Center, End };

enum class LayoutKind { Anchor, HBox, VBox };

struct LayoutParams {
  std::vector<PosItem> pos;  // 0, 2 or 4 items
  SizeSpec width;
  SizeSpec height;
  float offsetX = 0;  // shift by a share of the own size ("offset")
  float offsetY = 0;
  float weight = 0;
  std::optional<Gravity> layoutGravity;
  Dim extend[4];  // left, top, right, bottom
};

std::optional<std::vector<PosItem>> ParsePos(std::wstring_view text);
std::optional<SizeSpec> ParseSizeSpec(std::wstring_view text);
// Horizontal and vertical gravity from "left|top", "center", "vcenter", ...
struct GravityPair {
  Gravity h = Gravity::Start;
  Gravity v = Gravity::Start;
};
std::optional<GravityPair> ParseGravity(std::wstring_view text);

}  // namespace tw::ui
