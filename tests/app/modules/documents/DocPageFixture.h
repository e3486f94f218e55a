#pragma once
// A document page in an offscreen host that stands in for the main window:
// the program's resources in either language and scale, a prompt that
// answers and records, the settings in the test's own file, and a close
// that waits for the page's missions.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/base/TextCodec.h"
#include "tests/app/ui/PageTestUtil.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempHome.h"

namespace twtest {

// The main window's side of a load: it takes over the report of rejected
// names and notes the module the files were loaded for.
class DocPageHost : public tw::ui::SDlgBaseWnd {
 public:
  using tw::ui::SDlgBaseWnd::SDlgBaseWnd;
  std::vector<std::vector<std::wstring>> loadReports;
  std::vector<int> loadedModules;

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override {
    if (msg != tw::core::UM_FILES_LOADED) return tw::ui::SDlgBaseWnd::ProcessWindowMessage(msg, wParam, lParam);
    std::unique_ptr<std::vector<std::wstring>> report(reinterpret_cast<std::vector<std::wstring>*>(wParam));
    loadReports.push_back(*report);
    loadedModules.push_back(static_cast<int>(lParam));
    return 0;
  }
};

template <class Page>
class DocPageFixture : public TempHome {
 protected:
  // Builds the host `hostLayout` with the part `partName`, then the page
  // with its settings in `settingsFile` under the test's root; `prepare`
  // readies the new page and returns the module to show it for.
  void OpenPage(bool english, int scale, const wchar_t* hostLayout, const std::string& partName,
                const char* settingsFile, const std::function<int(Page&)>& prepare) {
    std::filesystem::create_directories(root / "home/Desktop");
    work = root / "work";
    std::filesystem::create_directories(work);
    app = shelltest::MakeProgramApp(english, scale);
    app->Resources().AddMemory(L"LAYOUT", hostLayout,
                               "<SOUI size=\"1100,640\"><root><part name=\"" + partName +
                                   "\" pos=\"0,0,-0,-0\"/></root></SOUI>");
    tw::core::SetTextTranslator([a = app.get()](const std::wstring& text) { return a->Tr(text); });
    prompt = std::make_shared<AnsweringPrompt>();
    tw::core::SetUserPrompt(prompt);
    results = std::make_unique<ResultDialogs>();
    host = std::make_unique<DocPageHost>(hostLayout);
    ASSERT_NE(host->Create(nullptr, scale), nullptr);
    auto* part = host->FindChildByName2<tw::ui::SCtrlPart>(tw::Utf8ToWideLossy(partName));
    ASSERT_NE(part, nullptr);
    page = std::make_unique<Page>(*host, part, W(root / settingsFile));
    const int module = prepare(*page);
    page->hostWnd = host.get();
    page->partWnd = part;
    tw::ui::AttachPart(*host, part, page.get());
    page->OnShow(module, 0);
    EXPECT_TRUE(app->Errors().empty());
  }
  // Closes the page as the main window does, waiting for its missions,
  // and drops the host and the program's globals.
  void ClosePage() {
    if (page) {
      page->PrepareClose();
      PumpUntil([&] { return page->Controller().Missions().Running() == 0; });
      PumpUntil([&] { return page->IsCloseReady() || !page->IsRunning(); });
    }
    page.reset();
    host.reset();
    results.reset();
    app.reset();
    tw::core::SetUserPrompt(nullptr);
    tw::core::SetTextTranslator(nullptr);
  }
  void TearDown() override {
    ClosePage();
    TempHome::TearDown();
  }

  tw::ui::SWindow* Find(const wchar_t* name) { return host->FindChildByName(name); }
  void Click(const wchar_t* name) { ClickElement(*host, name); }
  bool Finished() { return !page->IsRunning(); }

  std::filesystem::path work;
  std::unique_ptr<tw::ui::UiApp> app;
  std::shared_ptr<AnsweringPrompt> prompt;
  std::unique_ptr<ResultDialogs> results;
  std::unique_ptr<DocPageHost> host;
  std::unique_ptr<Page> page;
};

}  // namespace twtest
