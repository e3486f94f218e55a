#pragma once
// The Win32-like message layer: windows, posted and sent messages, timers,
// quit and registered message names, on GLib's main context.
//
// Threads and queues. A thread gets a message queue the first time it creates
// a window, runs a loop or sets a timer; a window belongs to the thread that
// created it, for its whole life, and its procedure runs only on that thread.
// The process's main thread drives GLib's global default context (so GTK
// windows share its loop); any other thread drives the context it pushed as
// its thread default, or one the layer pushes for it. When a thread ends, its
// windows die with its queue.
//
// Posting never blocks: PostMessage appends to the owner's queue and wakes its
// context; it fails for a handle that is not (or no longer) a window, for
// WM_COPYDATA (send only), and when 10,000 posted messages already wait in
// that queue. Posted messages for a window that dies before they are handled
// are dropped.
//
// Sending. On the owner thread SendMessage is a plain call of the procedure.
// From another thread it blocks until the owner thread handles it, which the
// owner does in ANY loop it runs (the outer loop, a nested modal loop, a GTK
// dialog's loop on the same context) and also while it is itself blocked in
// SendMessage or in WorkerThread::Join. Incoming sends go before posted
// messages. A send returns 0 when its window is destroyed, or its thread
// ends, before the send is served.
//
// Timers exist per (window, id); setting an existing id again restarts it.
// A timer that falls due several times while its thread is busy yields one
// WM_TIMER (they coalesce), and WM_TIMER is delivered only when no posted
// message or send is waiting. Timers fire inside nested loops too.
//
// Loops. RunMessageLoop runs until WM_QUIT; a ModalLoop (ModalLoop.h) runs
// until its owner ends it. Loops nest freely. WM_QUIT (PostQuitMessage, or a
// posted WM_QUIT) is taken only after the messages posted before it; it ends
// every loop of the thread from the innermost out, and the outermost one
// returns its exit code. A caller whose nested loop returned re-checks its
// window with IsWindow before touching it again.
#include <functional>
#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

namespace tw {

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// A window of the calling thread with a class name and title (used by
// FindWindow) and the procedure that handles its messages. The procedure gets
// WM_CREATE (sent) before this returns, and WM_DESTROY as its last message.
HWND CreateMessageWindow(const std::wstring& className, const std::wstring& title, WindowProc proc);
// Only the owner thread may destroy a window; false otherwise or when dead.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// The first live window whose class and title match; a null pointer matches
// any. Names compare exactly.
HWND FindWindow(const wchar_t* className, const wchar_t* title);
std::wstring GetWindowClassName(HWND hwnd);
std::wstring GetWindowText(HWND hwnd);
bool SetWindowText(HWND hwnd, const std::wstring& title);

DWORD GetCurrentThreadId();
// The owner thread of a window (0 for a dead handle); the process id goes to
// processId when it is given.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Asks the calling thread's loops to end once the messages posted before are
// handled.
void PostQuitMessage(int exitCode);

bool SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
bool KillTimer(HWND hwnd, UINT_PTR id);

// The same name (compared without case) gives the same number in the whole
// process; 0 for an empty name.
UINT RegisterWindowMessage(std::wstring_view name);

// Runs the calling thread's loop until WM_QUIT; returns its exit code.
int RunMessageLoop();
// Handles what is ready now without waiting. False when that took a quit
// (inside a running loop the quit stays for that loop to end on).
bool PumpPendingMessages();

// The default handling: WM_CLOSE destroys the window, WM_SYSCOMMAND restores
// or minimises it; everything else answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace tw
