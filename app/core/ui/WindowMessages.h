#pragma once
// The program's own window messages, WM_COPYDATA record kinds, toolkit event
// ids and timer ids: the one catalogue every module takes its numbers from.
//
// Rules for every message here:
// - "posted" means PostMessage (the sender never waits); "sent" means
//   SendMessage (the sender waits for the answer, or hands over an object the
//   receiver takes at once).
// - A heap object that travels with a posted message is made by the sender
//   and freed by the receiver. A pointer marked "not owned" points into the
//   sender's own data, which the sender keeps until the message is handled.
// - The main window handles its own numbers first; any other message at or
//   above WM_USER, and every WM_TIMER, goes on to the registered part windows
//   (caption bar, bottom bar, current page) in registration order.
// - ModuleIndex: 1 image, 2 video, 3 audio, 4 PDF, 5 GIF, 6 PowerPoint,
//   7 Word, 8 Excel; as file-loading targets also 10 the compress dialog and
//   11 the extract dialog.
#include <cstdint>

#include "platform/win/WinTypes.h"

// --- Program messages ------------------------------------------------------
// Each line: how it travels; from whom to whom; wParam; lParam; what the
// receiver does.
namespace tw::core {

// Posted; a page before long work or when it starts to close -> main window;
// 0; 0; mask count +1, the mask shows on 0 -> 1.
inline constexpr tw::UINT UM_SHOW_MODAL_MASK = 0x40B;
// Posted; a page when that work has ended -> main window; 0; 0; mask count -1,
// the mask hides on 1 -> 0.
inline constexpr tw::UINT UM_HIDE_MODAL_MASK = 0x40C;
// No sender in the program; -> main window; ModuleIndex 1-8; pointer-sized
// argument for the page's OnShow; switches the module without files.
inline constexpr tw::UINT UM_SWITCH_MODULE = 0x40D;
// Posted; a mission worker slot -> main window; 0 done, 1 failed,
// 2 cancelled; 0, or 1 with wParam 0 when the last running slot stopped;
// forwarded to the current page.
inline constexpr tw::UINT UM_MISSION_DONE = 0x415;
// Posted; the media analysis -> main window; the analysis result; the list
// item (not owned); forwarded to the current page.
inline constexpr tw::UINT UM_MEDIA_ANALYSED = 0x416;
// Sent; the audio and image pages' row timers -> main window (and so back to
// the current page); 0; 0; the page's list redraws its visible rows.
inline constexpr tw::UINT UM_PART_REFRESH_ROWS = 0x46D;
// Posted; a page's background stop thread -> main window; 0; 0; forwarded to
// the current page, which may then finish a pending close.
inline constexpr tw::UINT UM_PART_CLEARED = 0x479;
// No sender in the program; -> main window; 1 start, other values stop; 0;
// the tray icon's animation starts or stops; answered 1.
inline constexpr tw::UINT UM_TRAY_ANIMATE = 0x483;
// Posted; a web-view control -> its host window; load status (0 succeeded,
// -9999 failed, -9998 timed out); the control (not owned); no window acts.
inline constexpr tw::UINT UM_WEBVIEW_RESULT = 0x486;
// Sent (the worker waits); an image information task -> main window; 0;
// its CiTaskNotify (not owned: the sender keeps it until the send returns);
// forwarded to the current page.
inline constexpr tw::UINT UM_IMG_INFO_LOADED = 0x4C9;
// Sent; an image compression task when it starts writing -> main window;
// its CiTaskNotify (not owned); 0; forwarded to the current page.
inline constexpr tw::UINT UM_IMG_FILE_STARTED = 0x4CA;
// Sent, once per queued compression; the task -> main window; its
// CiTaskNotify (not owned); 0; forwarded to the current page.
inline constexpr tw::UINT UM_IMG_FILE_DONE = 0x4CB;
// Sent; the compress dialog -> main window; new FileCompressParam (heap); new
// vector of paths (heap); the main window copies and frees both and starts a
// compress job; answers 0.
inline constexpr tw::UINT UM_START_COMPRESS = 0x4CC;
// Sent; the extract dialog -> main window; new FileUnCompressParam (heap); new
// vector of archive paths (heap); as above with an extract job.
inline constexpr tw::UINT UM_START_EXTRACT = 0x4CD;
// Posted or sent; the extract dialog's listing thread -> the extract dialog;
// 1 listed, 0 failed; 0.
inline constexpr tw::UINT UM_ARCHIVE_LISTED = 0x4CE;
// Sent (the worker waits); the listing thread -> extract dialog, or an extract
// job -> its progress dialog; 0; 0 from the listing thread, from a job a
// pointer into its password request; the receiver shows the password dialog,
// the password travels back through GlobalSetting.
inline constexpr tw::UINT UM_ASK_ARCHIVE_PASSWORD = 0x4CF;
// Posted; the settings dialog's save -> main window; the output-subfolder
// option, 0 or 1; 0; the current page's OnOutputSubfolderChanged; answers 0.
inline constexpr tw::UINT UM_OUTPUT_SUBFOLDER_CHANGED = 0x4D0;
// Posted, or sent by the archive dialogs' start; the archive dialogs and jobs
// -> main window; 0; 0; ShowWindow SW_SHOWNORMAL.
inline constexpr tw::UINT UM_RESTORE_MAIN_WINDOW = 0x4DE;
// Posted; drop handlers, verb dispatch and add buttons -> main window; new
// vector of paths (heap, the receiver frees it); target ModuleIndex.
inline constexpr tw::UINT UM_OPEN_FILES = 0x536;
// Posted; every LoadFiles at its end and the archive dialogs' drop -> main
// window; new vector of the rejected names (heap, the receiver frees it);
// target ModuleIndex, or -1 when the target's list is empty.
inline constexpr tw::UINT UM_FILES_LOADED = 0x537;
// Posted; a page's LoadFiles when rows were added -> main window; 0; 0; the
// current page's Refresh.
inline constexpr tw::UINT UM_PAGE_REFRESH = 0x538;
// Posted; an archive dialog or job -> main window; the id it was registered
// under (its GetWindow); 1 = end the program when nothing else is open; the
// main window deletes it.
inline constexpr tw::UINT UM_RELEASE_WINDOW_HANDLE = 0x540;
// Posted; the main window's initialisation (wParam 0) and the command-line
// queue (wParam 1) -> main window; 0 or 1; 0; with 1 the oldest queued
// command line becomes the stored one; the verb dispatch runs on it.
inline constexpr tw::UINT UM_DISPATCH_COMMAND_LINE = 0x541;
// Posted; a task pool when its last active worker leaves -> the pool's notify
// window; 0; the pool (not owned); the audio and image pages show a summary.
inline constexpr tw::UINT UM_TASK_QUEUE_DRAINED = 0x7A4;
// Posted; a task pool when no worker thread is left -> its notify window; 0;
// the pool (not owned); no window handles it.
inline constexpr tw::UINT UM_TASK_THREADS_EXITED = 0x7A5;
// Posted; an audio compression task when its input is ready -> main window;
// new CaTaskNotify (heap, the receiver frees it) naming the input converted;
// 0; forwarded to the current page, which counts the started file.
inline constexpr tw::UINT UM_AUDIO_FILE_STARTED = 0x805;
// Posted; an audio compression task at its end, or its cancel before it ran
// -> main window; new CaTaskNotify (heap, the receiver frees it) with the key,
// output, cancelled flag, result and message; 0; forwarded to the current page.
// Exactly one per task.
inline constexpr tw::UINT UM_AUDIO_FILE_DONE = 0x806;
// Posted; a remote-image control's finished load -> its host window; 0; the
// control (not owned); the control shows the picture.
inline constexpr tw::UINT UM_REMOTE_IMAGE_LOADED = 0x2B11;
// Posted or sent; the UI-thread dispatcher -> its target window (the main
// window); channel id; the pending call; runs the call, answers 0.
inline constexpr tw::UINT UM_UITHREAD_CALL = 0x7933;

// The registered message the desktop broadcasts when its panel restarts; the
// main window adds its tray icon again.
inline constexpr wchar_t kTaskbarCreatedMessageName[] = L"TaskbarCreated";

// WM_COMMAND ids (notification code 0) of the main window's menu commands.
inline constexpr int kCmdOpenSettings = 14;
inline constexpr int kCmdHideMainWindow = 41;
inline constexpr int kCmdToggleMainWindow = 42;
inline constexpr int kCmdQuitProgram = 43;
// Caption menu commands handled by the caption bar.
inline constexpr int kCmdSoftwareGuide = 1;
inline constexpr int kCmdCheckForUpdates = 4;

// --- WM_COPYDATA record kinds (dwData, then cbData) -------------------------

// Sent by a later instance to the running main window: the command-line
// elements after the program path, each as UTF-16 with its NUL, one after
// another; cbData = 2 x (characters + one NUL per element).
inline constexpr tw::ULONG_PTR COPYDATA_COMMAND_LINE = 1824;
// Sent in-process by SendCopyDataRecord to the main window, which forwards it
// to its part windows; the record is CopyDataWebScript below, and receivers
// check cbData before they read it.
inline constexpr tw::ULONG_PTR COPYDATA_WEB_SCRIPT = 0;
// Codes of the web-script record.
inline constexpr std::int32_t kWebScriptPage = 20000;
inline constexpr std::int32_t kWebScriptAdvertStatus = 20002;

struct CopyDataWebScript {
  std::int32_t code = 0;       // kWebScriptPage or kWebScriptAdvertStatus
  char16_t buffer[260] = {};   // zero-filled; UTF-16 as in the other copy-data records
  const wchar_t* script = nullptr;  // the script text, in the sender's memory
};
// Receivers recognise the record by this size, so it keeps its 536 bytes.
inline constexpr tw::DWORD kCopyDataWebScriptSize = 536;
static_assert(sizeof(CopyDataWebScript) == kCopyDataWebScriptSize);

// --- Toolkit events of the program's own controls ---------------------------

inline constexpr int EVT_COMBOBOX_SEL_CHANGING = 10001010;   // "on_combobox_sel_changing"
inline constexpr int EVT_RICHEDIT_EDIT_END = 10000011;       // "on_richedit_edit_end"
inline constexpr int EVT_SWITCH_SELECT_CHANGE = 10001234;    // "on_switch_select_change"
inline constexpr int EVT_WKE_NOTIFY = 32071414;              // "on_wkenotify"
inline constexpr int EVT_CONTEXT_MENU = 10001;               // "on_conext_menu", the toolkit's edit
inline constexpr int EVT_CHATEDIT_KEY_RETURN = 10000500;     // "on_chatedit_key_return"
// Standard toolkit events the main window reacts to.
inline constexpr int EVT_CMD = 10000;
inline constexpr int EVT_MOUSE_HOVER = 9000;
inline constexpr int EVT_MOUSE_LEAVE = 9001;

// --- Timer ids ---------------------------------------------------------------
// Timers on the main window reach every part window, so their ids must not
// collide.

inline constexpr tw::UINT_PTR TIMER_MISSION_PROGRESS = 38;     // main window, 1000 ms: mission pages
inline constexpr tw::UINT_PTR TIMER_AUDIO_ROWS = 66;           // main window, 500 ms: audio page rows
inline constexpr tw::UINT_PTR TIMER_IMAGE_ROWS = 99;           // main window, 800 ms: image page rows
inline constexpr tw::UINT_PTR TIMER_TRAY_ANIMATION = 8;        // main window, the tray element's frame interval
inline constexpr tw::UINT_PTR TIMER_LOADING_PROGRESS = 67;     // loading dialog, 50 ms
inline constexpr tw::UINT_PTR TIMER_ARCHIVE_PROGRESS = 33;     // progress and result dialog, 50 ms
inline constexpr tw::UINT_PTR TIMER_MASK_FOLLOW = 2022072717;  // every modal dialog, 500 ms
inline constexpr tw::UINT_PTR TIMER_TIP_SHOW = 1;              // tooltip and toast windows
inline constexpr tw::UINT_PTR TIMER_TIP_HIDE = 2;

inline constexpr tw::UINT kMissionProgressMs = 1000;
inline constexpr tw::UINT kAudioRowsMs = 500;
inline constexpr tw::UINT kImageRowsMs = 800;
inline constexpr tw::UINT kLoadingProgressMs = 50;
inline constexpr tw::UINT kArchiveProgressMs = 50;
inline constexpr tw::UINT kMaskFollowMs = 500;

// Timers of the main window reach every part window: a shared id would make
// one page act on another's tick.
static_assert(TIMER_MISSION_PROGRESS != TIMER_AUDIO_ROWS && TIMER_MISSION_PROGRESS != TIMER_IMAGE_ROWS &&
              TIMER_MISSION_PROGRESS != TIMER_TRAY_ANIMATION && TIMER_AUDIO_ROWS != TIMER_IMAGE_ROWS &&
              TIMER_AUDIO_ROWS != TIMER_TRAY_ANIMATION && TIMER_IMAGE_ROWS != TIMER_TRAY_ANIMATION);

}  // namespace tw::core
