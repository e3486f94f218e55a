#pragma once
// One web page, rendered off-screen by WebKitGTK: a WebKitWebView alone in a
// GtkOffscreenWindow whose surface the owner paints wherever it likes. The
// page gets input as synthetic GDK events, and tells its client what it did
// through IWebPageClient, always on the GTK thread, from the GLib loop.
//
// Each page has its own web context, so its network process and storage end
// with it: cookies in the given SQLite file, local storage and the other
// website data under the given folder. A page from outside never reaches
// local files: file URLs have no access to other files or origins, and a
// navigation to a file URL is allowed only for the address the owner loaded
// itself.
#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UiTypes.h"

namespace tw::ui {

class IWebPageClient {
 public:
  virtual ~IWebPageClient() = default;
  // The page asked for a new window; the request has been opened in place.
  virtual void OnNewWindow() = 0;
  // The main load ended: succeeded, or failed (also an HTTP error status).
  virtual void OnLoadFinished(bool succeeded) = 0;
  // A resource of the page other than the main document failed to load.
  virtual void OnResourceFailed() = 0;
  virtual void OnResourceBegin() = 0;
  virtual void OnResourceEnd() = 0;
  virtual void OnRepainted() = 0;
  virtual void OnUrlChanged(const std::wstring& url) = 0;
  // The page's content size in view pixels changed.
  virtual void OnContentSize(Size size) = 0;
  // The page posted a message to window.webkit.messageHandlers.twzip.
  virtual void OnScriptMessage(const std::wstring& message) = 0;
};

struct WebPageSettings {
  std::string cookieFile;   // SQLite cookie jar
  std::string dataFolder;   // local storage and other website data
  std::string cacheFolder;  // the network cache
  Color background{255, 255, 255, 255};
};

enum class WebMouse { Move, Down, Up, DoubleClick };
enum class WebButton { None, Left, Right };

class WebPage {
 public:
  // Null without an engine (library or display missing, or its sandbox
  // cannot start).
  static std::unique_ptr<WebPage> Create(IWebPageClient& client, const WebPageSettings& settings);
  // Tests make Create find no engine while disabled.
  static void DisableEngineForTest(bool disabled);
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  void Load(const std::wstring& url);
  void Stop();
  // The view's size in its own pixels.
  void Resize(Size size);
  // CSS pixels to view pixels.
  void SetZoom(double zoom);
  // The page as last drawn, at view size; null before the first drawing.
  cairo_surface_t* Surface() const;
  // Reread after loads, address changes and repaints.
  Size GetContentSize() const;

  // Input in view pixels; modifiers are MK_ bits. True when the page took it.
  bool Mouse(WebMouse kind, WebButton button, Point pt, unsigned modifiers);
  bool Wheel(Point pt, int delta, unsigned modifiers);
  void MouseLeave();
  // A virtual key (keys that type nothing, and letters with Ctrl) or a
  // typed character: pressed and released.
  bool Key(unsigned virtualKey, unsigned modifiers);
  bool Char(wchar_t ch);
  void Focus(bool focused);

  // Runs a script in the page; `done` gets whether it ran and its value as
  // text. Not called when the page goes away first.
  using ScriptDone = std::function<void(bool ok, const std::wstring& value)>;
  void RunScript(std::wstring_view script, ScriptDone done);

 private:
  struct Impl;
  explicit WebPage(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

  // Shared only with the engine's pending calls, which hold it weakly.
  std::shared_ptr<Impl> impl_;
};

}  // namespace tw::ui
