#pragma once
// A window manager on the test display, for flows that must hold under one
// as well as without: Debian's openbox, started for one test and ended after
// it. Under it windows are framed, placed and focused by the manager, and a
// click on a caption is the manager's, as on a person's desktop.
#include <sys/types.h>

#include <string>

namespace e2e {

// How the screen is run while a test runs.
enum class Desktop { Bare, Openbox };
std::string DesktopName(Desktop desktop);

class Openbox {
 public:
  // Starts openbox and waits until it manages the screen.
  Openbox();
  // Ends it and waits for its end.
  ~Openbox();
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;
  // It runs and manages the screen.
  bool Running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
  std::string checkWindow_;  // the window it names itself on
};

}  // namespace e2e
