#pragma once
// Progress on the program's launcher entry: the desktop's launcher D-Bus
// signal ("com.canonical.Unity.LauncherEntry" Update with "progress" and
// "progress-visible"), which docks and panels that know it show on the
// program's icon. Where no session bus exists nothing happens.
#include <string>

namespace tw::ui {

class TaskbarProgress {
 public:
  // `desktopId` names the program's .desktop file ("twzip.desktop").
  explicit TaskbarProgress(std::string desktopId);
  // done of total; at or past the total the progress disappears.
  void SetProgress(unsigned long long done, unsigned long long total);
  void Clear();
  // What the last call asked the launcher to show (for tests).
  bool Visible() const { return visible_; }
  double Value() const { return value_; }

 private:
  void Emit();
  std::string appUri_;
  bool visible_ = false;
  double value_ = 0;
};

}  // namespace tw::ui
