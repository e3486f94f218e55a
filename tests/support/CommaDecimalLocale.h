#pragma once
// Switches LC_NUMERIC to a comma-decimal locale for the life of the object,
// made with localedef in a temporary folder (so no system locale needs
// generating; the package "locales" provides the definitions), and back.
#include <clocale>
#include <cstdlib>
#include <string>

#include "tests/support/TestFiles.h"

namespace twtest {

class CommaDecimalLocale {
 public:
  CommaDecimalLocale() {
    saved_ = std::setlocale(LC_NUMERIC, nullptr);
    const std::string target = folder_ / "de_DE.UTF-8";
    if (!RunProgram({"/usr/bin/localedef", "-i", "de_DE", "-f", "UTF-8", target})) return;
    setenv("LOCPATH", folder_.Path().c_str(), 1);
    active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr && std::string(std::localeconv()->decimal_point) == ",";
  }
  ~CommaDecimalLocale() {
    std::setlocale(LC_NUMERIC, saved_.c_str());
    unsetenv("LOCPATH");
  }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;
  // False when no such locale could be made.
  bool Active() const { return active_; }

 private:
  TempDir folder_{"twlocale"};
  std::string saved_;
  bool active_ = false;
};

}  // namespace twtest
