#include <gtest/gtest.h>

#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/web/SWkeWebkit.h"
#include "tests/app/ui/controls/ControlsTestSupport.h"

namespace tw::shell {
namespace {

using WebView = test::ControlsFixture;

TEST_F(WebView, InertButAnswering) {
  Host("<wkeWebkit name=\"web\" pos=\"0,0,-0,-0\" corner=\"0x8\" colorBkgnd=\"#FFFFFF\"/>");
  std::vector<std::pair<WPARAM, LPARAM>> results;
  host_->handler = [&](UINT msg, WPARAM w, LPARAM l, LRESULT&) {
    if (msg == UM_WEBVIEW_RESULT) results.emplace_back(w, l);
    return false;
  };
  auto* web = host_->FindChildByName2<SWkeWebkit>(L"web");
  EXPECT_EQ(web->GetCorner(), 8);
  EXPECT_EQ(web->RunScript(L"adStatus('1')"), L"not available");
  std::vector<int> codes;
  web->SubscribeEvent(ui::kEvtWkeNotify, [&](ui::EventArgs& e) {
    codes.push_back(static_cast<EventWkeNotify&>(e).code);
    return true;
  });
  web->SetAttribute(L"url", L"https://example.org/");
  EXPECT_EQ(codes, std::vector<int>{SWkeWebkit::kCodeLoadFailed});
  ASSERT_TRUE(test::PumpUntil([&] { return !results.empty(); }));
  EXPECT_EQ(static_cast<int>(results[0].first), -9999);
  EXPECT_EQ(results[0].second, static_cast<LPARAM>(web->GetHandle()));
  web->SetAttribute(L"url_changeLoad", L"1");
  web->SetAttribute(L"url", L"https://example.org/");
  EXPECT_EQ(codes.size(), 1u);  // the same address again does nothing
  auto* native = dynamic_cast<ui::OffscreenWindow*>(host_->NativeWindow());
  ASSERT_TRUE(native && native->Snapshot());
}

}  // namespace
}  // namespace tw::shell
