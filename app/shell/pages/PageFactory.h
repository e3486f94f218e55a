#pragma once
// The page factory: each module page registers a creator for its module
// index (before the main window starts); the main window creates the pages
// through it and shows the tiles of the modules that have one.
#include <functional>
#include <memory>

#include "app/ui/pages/ICompressPart.h"

namespace tw::ui {
class SWindow;
}

namespace tw::shell {

class SDlgMain;

// The creator gets the main window and the page's part element.
using PageCreator = std::function<std::unique_ptr<ui::ICompressPart>(SDlgMain& main, tw::ui::SWindow* part)>;

// False for a module index outside 1-8; a later creator replaces one before.
bool RegisterPageCreator(int module, PageCreator creator);
void UnregisterPageCreator(int module);
bool HasPageCreator(int module);
// Null when the module has no creator.
std::unique_ptr<ui::ICompressPart> CreatePage(int module, SDlgMain& main, tw::ui::SWindow* part);

}  // namespace tw::shell
