#pragma once
// Window scale: a window draws at one of the steps 100, 125, ... 300 percent.
// Layout values carry a unit; "px" are device pixels, "dp", "dip" and "sp"
// scale with the window. A value written without unit takes the default unit.
namespace tw::ui {

inline constexpr int kScaleMin = 100;
inline constexpr int kScaleMax = 300;
inline constexpr int kScaleStep = 25;

enum class Unit { Px = 0, Dp = 1, Dip = 2, Sp = 3 };

// The step a percent falls on, rounded down and held to 100..300.
int ScaleStepOf(int percent);
// floor(value * percent / 100 + 0.5) in single precision.
int ScaleByDpi(int value, int percent);

Unit DefaultUnit();
void SetDefaultUnit(Unit unit);

// A length as written in a layout.
struct Dim {
  float value = 0;
  Unit unit = Unit::Dp;
  int ToPixels(int scale) const;
  bool operator==(const Dim&) const = default;
};

}  // namespace tw::ui
