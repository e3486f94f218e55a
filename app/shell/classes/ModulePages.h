#pragma once

namespace tw::shell {

// The module pages the program offers, registered with the page factory by
// the start-up before the main window exists.
void RegisterModulePages();

}  // namespace tw::shell
