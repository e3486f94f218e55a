#pragma once
// A media page in an offscreen host for the page tests: the program's
// resources and translator, a prompt that records its tips, a recorder of
// the result dialogs, and the page attached as the host's part and shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ui/UiBridge.h"
#include "app/ui/lists/CPCompressAdapter.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/host/SHostDialog.h"
#include "tests/app/ui/ProgramTestApp.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/app/ui/PageTestUtil.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempHome.h"
#include "platform/base/TextCodec.h"

namespace twtest {

// `Page` is built from (host, part element, settings path); `Host` is the
// test's main window.
template <class Page, class Host = tw::ui::SDlgBaseWnd>
class MediaPageHarness : public TempHome {
 protected:
  // `partName` is the page's part element; `settings` the settings file's name.
  void OpenPage(const char* partName, const char* settings, int module, bool english, int scale) {
    std::filesystem::create_directories(root / "home/Desktop");
    work = root / "work";
    std::filesystem::create_directories(work);
    app = shelltest::MakeProgramApp(english, scale);
    app->Resources().AddMemory(L"LAYOUT", L"page_host",
                               std::string("<SOUI size=\"1100,640\"><root><part name=\"") + partName +
                                   "\" pos=\"0,0,-0,-0\"/></root></SOUI>");
    tw::core::SetTextTranslator([a = app.get()](const std::wstring& text) { return a->Tr(text); });
    prompt = std::make_shared<AnsweringPrompt>();
    tw::core::SetUserPrompt(prompt);
    results = std::make_unique<ResultDialogs>();
    host = std::make_unique<Host>(L"page_host");
    ASSERT_NE(host->Create(nullptr, scale), nullptr);
    auto* part = host->template FindChildByName2<tw::ui::SCtrlPart>(tw::Utf8ToWideLossy(partName));
    ASSERT_NE(part, nullptr);
    page = std::make_unique<Page>(*host, part, W(root / settings));
    page->hostWnd = host.get();
    page->partWnd = part;
    tw::ui::AttachPart(*host, part, page.get());
    page->OnShow(module, 0);
    EXPECT_TRUE(app->Errors().empty());
  }
  void TearDown() override {
    results = std::make_unique<ResultDialogs>();  // a test's own hook is gone; a summary while closing is not shown
    if (page) {
      page->PrepareClose();
      PumpUntil([&] { return page->RunningMissions() == 0; });
      PumpUntil([&] { return page->IsCloseReady() || !page->IsRunning(); });
    }
    page.reset();
    host.reset();
    results.reset();
    app.reset();
    tw::core::SetUserPrompt(nullptr);
    tw::core::SetTextTranslator(nullptr);
    TempHome::TearDown();
  }

  tw::ui::SWindow* Find(const wchar_t* name) { return host->FindChildByName(name); }
  // Every listed item analysed (or removed).
  bool Analysed() {
    for (const auto& item : page->Adapter().Items()) {
      std::lock_guard lock(item->mutex);
      if (!item->analysed || !item->analysisIdle) return false;
    }
    return true;
  }
  void Click(const wchar_t* name) {
    tw::ui::SWindow* w = Find(name);
    ASSERT_NE(w, nullptr);
    tw::ui::EventArgs e(tw::ui::kEvtCmd, L"cmd");
    e.sender = w;
    e.senderName = name;
    w->FireEvent(e);
  }
  bool Finished() { return !page->IsRunning(); }

  std::filesystem::path work;
  std::unique_ptr<tw::ui::UiApp> app;
  std::shared_ptr<AnsweringPrompt> prompt;
  std::unique_ptr<ResultDialogs> results;
  std::unique_ptr<Host> host;
  std::unique_ptr<Page> page;
};

}  // namespace twtest
