#pragma once
// Shutting the computer down when a job ends: logind is asked to power off,
// interactively (it asks the user for rights when it needs them) and never
// forced. Tests put a fake in its place.
#include <memory>

namespace tw::core {

class ISystemShutdown {
 public:
  virtual ~ISystemShutdown() = default;
  // True when the request was accepted.
  virtual bool PowerOff() = 0;
};

// The process-wide shutdown interface (logind until replaced); null puts
// logind back.
void SetSystemShutdown(std::shared_ptr<ISystemShutdown> shutdown);
std::shared_ptr<ISystemShutdown> GetSystemShutdown();
// Takes the shutdown privilege, then asks the interface to power off.
bool ShutdownComputer();

}  // namespace tw::core
