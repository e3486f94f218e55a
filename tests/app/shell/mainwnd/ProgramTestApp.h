#pragma once
// The toolkit application as the program builds it (resources, program
// classes, global tables, optionally the English packs), on the offscreen
// window system, in a private HOME.
#include <memory>
#include <string>

#include "app/shell/classes/ShellClasses.h"
#include "platform/ui/OffscreenWindowSystem.h"
#include "platform/ui/UiApp.h"
#include "tests/support/TestPaths.h"

namespace shelltest {

inline std::unique_ptr<tw::ui::UiApp> MakeProgramApp(bool english, int dpiPercent = 100) {
  auto app = std::make_unique<tw::ui::UiApp>();
  RegisterShellClasses(app->Factory());
  auto screen = std::make_shared<tw::ui::OffscreenWindowSystem>();
  screen->SetDpiPercent(dpiPercent);
  app->SetWindowSystem(screen);
  app->Resources().AddFolder(twtest::SourceDir() + "/app/res");
  app->LoadGlobalTables();
  if (english) tw::ui::LoadLanguagePacks(*app, L"en", L"lang", L"en", L"LANGGLOBAL");
  return app;
}

}  // namespace shelltest
