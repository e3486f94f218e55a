#pragma once
// The toolkit application as the program builds it (resources, element
// classes, global tables, optionally the English packs), on the offscreen
// window system, in a private HOME. The classes default to the middle
// floor's (controls, parts, GIF player), which every dialog below the shell
// uses; shell tests pass the program's whole class list.
#include <memory>
#include <string>

#include "app/ui/controls/RegisterProgramControls.h"
#include "app/ui/gif/SGifPlayer.h"
#include "app/ui/parts/SCtrlPart.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/offscreen/OffscreenWindowSystem.h"
#include "tests/support/TestPaths.h"

namespace shelltest {

inline void RegisterUiClasses(tw::ui::ObjectFactory& factory) {
  tw::ui::RegisterProgramControls(factory);
  tw::ui::RegisterPartClasses(factory);
  tw::ui::RegisterGifClasses(factory);
}

inline std::unique_ptr<tw::ui::UiApp> MakeProgramApp(bool english, int dpiPercent = 100,
                                                     void (*registerClasses)(tw::ui::ObjectFactory&) = RegisterUiClasses) {
  auto app = std::make_unique<tw::ui::UiApp>();
  registerClasses(app->Factory());
  auto screen = std::make_shared<tw::ui::OffscreenWindowSystem>();
  screen->SetDpiPercent(dpiPercent);
  app->SetWindowSystem(screen);
  app->Resources().AddFolder(twtest::SourceDir() + "/app/res");
  app->LoadGlobalTables();
  if (english) tw::ui::LoadLanguagePacks(*app, L"en", L"lang", L"en", L"LANGGLOBAL");
  return app;
}

}  // namespace shelltest
