#pragma once
// Small line icons drawn as vectors in a box, so a button says what it does
// at any scale without pictures: start (a triangle), stop (a square),
// again (a circular arrow), remove (a cross), help (a question mark), and
// the up and down chevrons of spin buttons, settings (three sliders).
#include <optional>
#include <string_view>

#include "platform/ui/paint/Canvas.h"

namespace tw::ui {

enum class Glyph { Play, Stop, Again, Cross, Help, Up, Down, Settings };

// "play", "stop", "again", "cross", "help", "up", "down", "settings";
// nullopt otherwise.
std::optional<Glyph> ParseGlyph(std::wstring_view name);

// Draws the glyph centred in the box, sized to its shorter side.
void DrawGlyph(Canvas& canvas, const Rect& box, Glyph glyph, Color color);

}  // namespace tw::ui
