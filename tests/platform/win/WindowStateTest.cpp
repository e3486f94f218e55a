/*
 * Checks window state changes through the platform layer: showing, minimising and restoring,
 * foreground and focus moves between two windows, and topmost placement. Each test reads
 * TestWindow's message log to see what the window was told.
 */
#include "platform/win/WindowState.h"

#include <gtest/gtest.h>

#include "tests/platform/win/TestWindow.h"

namespace tw {
namespace {

using test::TestWindow;

TEST(WindowStateTest, ShowMinimiseAndRestoreTellTheWindow) {
  TestWindow window;
  // Returns the previous visibility, which is false because the window starts hidden.
  EXPECT_FALSE(ShowWindow(window.Hwnd(), SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(window.Hwnd()));
  ShowWindow(window.Hwnd(), SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(window.Hwnd()));
  // The default handling of the restore command.
  SendMessage(window.Hwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
  DefWindowProc(window.Hwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(window.Hwnd()));
  EXPECT_EQ(window.Count(WM_SHOWWINDOW), 1);
  // One for the minimise and one for the restore.
  EXPECT_EQ(window.Count(WM_SIZE), 2);
  // True because the window was visible before this call.
  EXPECT_TRUE(ShowWindow(window.Hwnd(), SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(window.Hwnd()));
}

TEST(WindowStateTest, ForegroundActivationAndFocusMoveBetweenWindows) {
  TestWindow a;
  TestWindow b;
  EXPECT_TRUE(SetForegroundWindow(a.Hwnd()));
  EXPECT_TRUE(SetForegroundWindow(b.Hwnd()));
  EXPECT_EQ(GetForegroundWindow(), b.Hwnd());
  EXPECT_EQ(a.Count(WM_ACTIVATE), 2);  // active, then inactive
  EXPECT_EQ(a.Log().back().wParam, WA_INACTIVE);
  SetFocus(a.Hwnd());
  // SetFocus hands back the window that held focus before, here a.
  EXPECT_EQ(SetFocus(b.Hwnd()), a.Hwnd());
  EXPECT_EQ(a.Count(WM_KILLFOCUS), 1);
  EXPECT_EQ(GetFocus(), b.Hwnd());
  HWND dead = CreateMessageWindow(L"C", L"T", nullptr);
  DestroyWindow(dead);
  // A destroyed handle cannot become the foreground window.
  EXPECT_FALSE(SetForegroundWindow(dead));
}

TEST(WindowStateTest, TopMostComesAndGoesAndRaisesTheWindow) {
  TestWindow a;
  TestWindow b;
  SetWindowPos(b.Hwnd(), HWND_TOP, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(a.Hwnd(), HWND_TOPMOST, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(IsWindowTopmost(a.Hwnd()));
  // b was raised first, so a is on top only because topmost puts it above b.
  EXPECT_TRUE(IsTopOfZOrder(a.Hwnd()));
  SetWindowPos(a.Hwnd(), HWND_NOTOPMOST, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(IsWindowTopmost(a.Hwnd()));
  // One for each SetWindowPos call on a.
  EXPECT_EQ(a.Count(WM_WINDOWPOSCHANGED), 2);
  // Attaching a thread's input to itself is expected to fail.
  EXPECT_FALSE(AttachThreadInput(GetCurrentThreadId(), GetCurrentThreadId(), true));
}

}  // namespace
}  // namespace tw
