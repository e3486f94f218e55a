/*
 * Exercises the window helpers against the platform layer's windows. It covers finding a window by
 * class and title within a timeout, restoring and activating a window, forcing a minimised window
 * of another thread to the foreground, and handing a record to a window by WM_COPYDATA. Windows
 * are created per test and destroyed at its end. In the cross-thread cases the owning thread keeps
 * its window alive until the test thread has finished checking it.
 */
#include "app/core/ui/WindowUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win/Messages.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/WindowState.h"

using namespace tw::core;

namespace {

// A window that handles everything the default way, as a real top-level
// window would.
tw::HWND PlainWindow(const std::wstring& className = L"Plain", const std::wstring& title = L"") {
  return tw::CreateMessageWindow(className, title, tw::DefWindowProc);
}

TEST(WindowUtilTest, FindWindowTimeoutLooksOnceForZeroAndWaitsForALateWindow) {
  // With a timeout of 0 the search looks once, finds nothing and returns null.
  EXPECT_EQ(FindWindowTimeout(L"MainClsNone", L"None", 0), nullptr);

  std::atomic<tw::HWND> made{nullptr};
  std::atomic<bool> found{false};
  // The owner spins until `found` is set, so the window cannot disappear before FindWindowTimeout
  // has returned it.
  std::thread owner([&] {
    // The window appears a moment after the search began, on its own thread,
    // which keeps it until the search is over.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    made = tw::CreateMessageWindow(L"MainClsLate", L"Late", nullptr);
    while (!found) std::this_thread::yield();
  });
  // The 3000 ms limit leaves ample room for the 150 ms delay before the window appears.
  tw::HWND result = FindWindowTimeout(L"MainClsLate", L"Late", 3000);
  found = true;
  owner.join();
  EXPECT_NE(result, nullptr);
  EXPECT_EQ(result, made.load());
}

TEST(WindowUtilTest, ActivateWindowRestoresShowsAndBringsTheWindowForward) {
  tw::HWND other = PlainWindow();
  tw::HWND window = PlainWindow();
  // The window is minimised and another is put in front, so ActivateWindow has to both restore and
  // raise it.
  tw::ShowWindow(window, tw::SW_MINIMIZE);
  tw::SetForegroundWindow(other);
  EXPECT_TRUE(ActivateWindow(window));
  EXPECT_FALSE(tw::IsIconic(window));
  EXPECT_TRUE(tw::IsWindowVisible(window));
  EXPECT_FALSE(tw::IsWindowTopmost(window));  // top-most only for a moment
  EXPECT_TRUE(tw::IsTopOfZOrder(window));
  EXPECT_EQ(tw::GetForegroundWindow(), window);
  EXPECT_EQ(tw::GetFocus(), window);
  tw::DestroyWindow(window);
  // A destroyed window cannot be activated, and the call reports false.
  EXPECT_FALSE(ActivateWindow(window));
  tw::DestroyWindow(other);
}

TEST(WindowUtilTest, ForceForegroundRaisesAMinimisedWindowOfAnotherThread) {
  std::atomic<tw::HWND> window{nullptr};
  tw::ModalLoop* ownerLoop = nullptr;
  std::atomic<bool> ready{false};
  std::thread owner([&] {
    tw::ModalLoop loop;
    // `ownerLoop` is assigned before `ready` is set, so the test thread only reads it once it is
    // valid.
    ownerLoop = &loop;
    window = PlainWindow(L"MainClsOwner", L"Owner");
    tw::ShowWindow(window, tw::SW_MINIMIZE);
    ready = true;
    // The owner stays in its loop, which lets the cross-thread restore be handled by the thread
    // that owns the window.
    loop.Run();  // serves the restore sent from the test thread
    tw::DestroyWindow(window);
  });
  while (!ready) std::this_thread::yield();
  tw::HWND mine = PlainWindow();
  // The test's own window takes the foreground first, so ForceForeground has to take it away from
  // another thread's window.
  tw::SetForegroundWindow(mine);
  ForceForeground(window);
  EXPECT_FALSE(tw::IsIconic(window));
  EXPECT_EQ(tw::GetForegroundWindow(), window.load());
  EXPECT_TRUE(tw::IsTopOfZOrder(window));
  // Ending the loop lets the owner destroy its window and finish, so join returns.
  ownerLoop->End(0);
  owner.join();
  tw::DestroyWindow(mine);
}

TEST(WindowUtilTest, SendCopyDataRecordHandsTheRecordOverAndReportsTheAnswer) {
  // Without a record or a window the call fails at once.
  EXPECT_FALSE(SendCopyDataRecord(nullptr, nullptr));
  std::wstring script;
  // The receiver accepts only the web-script record type of the exact size, stores the script, and
  // answers 1 only for the advert-status code. SendCopyDataRecord's result follows that answer.
  tw::HWND receiver = tw::CreateMessageWindow(L"Receiver", L"", [&](tw::HWND, tw::UINT m, tw::WPARAM, tw::LPARAM l) -> tw::LRESULT {
    if (m != tw::WM_COPYDATA) return 0;
    const auto* data = reinterpret_cast<const tw::COPYDATASTRUCT*>(l);
    if (data->dwData != COPYDATA_WEB_SCRIPT || data->cbData != kCopyDataWebScriptSize) return 0;
    const auto* record = static_cast<const CopyDataWebScript*>(data->lpData);
    script = record->script;
    return record->code == kWebScriptAdvertStatus ? 1 : 0;
  });
  CopyDataWebScript record;
  record.code = kWebScriptAdvertStatus;
  record.script = L"showAdvert(1)";
  EXPECT_TRUE(SendCopyDataRecord(&record, receiver));
  EXPECT_EQ(script, L"showAdvert(1)");
  record.code = kWebScriptPage;
  // For the page code the receiver answers 0, so the send reports false although the record was
  // delivered.
  EXPECT_FALSE(SendCopyDataRecord(&record, receiver));
  tw::DestroyWindow(receiver);
}

}  // namespace
