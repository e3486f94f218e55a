/*
 * Renders a web page off-screen through the WebKitGTK functions bound at run time and feeds it
 * synthetic GDK input. Create checks the thread, the engine, the display and the sandbox, then
 * builds a data manager, a web context, a script-message manager and a view inside a GTK
 * off-screen window. Each signal is connected with the Impl as its data. Impl lives in a
 * shared_ptr and keeps a weak pointer to itself: handlers lock it so the client may drop the page
 * inside a callback, and script runs and resource handlers hold it weakly. The owner reads pixels
 * through Surface, sends input through Mouse, Wheel, Key and Char, and hears about loads, sizes
 * and messages through IWebPageClient. The stopRequested and superseded flags decide whether a
 * cancelled load reports a result.
 */
#include "platform/ui/web/WebPage.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/ui/text/UiText.h"
#include "platform/ui/web/WebKitLibrary.h"
#include "platform/ui/web/WebSandboxCheck.h"

namespace tw::ui {
namespace {

// The name pages post to: window.webkit.messageHandlers.twzip.postMessage().
constexpr const char* kWebScriptHandler = "twzip";

// The "file:" prefix is matched without case, and a null address is not a file address.
bool IsWebFileUri(const char* uri) { return uri && g_ascii_strncasecmp(uri, "file:", 5) == 0; }

// Only Shift, Ctrl, the left button and the right button are carried over; the right button
// becomes GDK button 3 and other flags are dropped.
guint WebGdkModifiers(unsigned modifiers) {
  guint state = 0;
  if (modifiers & MK_SHIFT) state |= GDK_SHIFT_MASK;
  if (modifiers & MK_CONTROL) state |= GDK_CONTROL_MASK;
  if (modifiers & MK_LBUTTON) state |= GDK_BUTTON1_MASK;
  if (modifiers & MK_RBUTTON) state |= GDK_BUTTON3_MASK;
  return state;
}

// Keys that type nothing; letters and digits only with Ctrl (else the typed
// character comes as a character of its own).
guint WebKeyvalOf(unsigned vk, unsigned modifiers) {
  switch (vk) {
    case VK_BACK: return GDK_KEY_BackSpace;
    case VK_TAB: return GDK_KEY_Tab;
    case VK_RETURN: return GDK_KEY_Return;
    case VK_ESCAPE: return GDK_KEY_Escape;
    case 0x21: return GDK_KEY_Page_Up;
    case 0x22: return GDK_KEY_Page_Down;
    case VK_END: return GDK_KEY_End;
    case VK_HOME: return GDK_KEY_Home;
    case VK_LEFT: return GDK_KEY_Left;
    case VK_UP: return GDK_KEY_Up;
    case VK_RIGHT: return GDK_KEY_Right;
    case VK_DOWN: return GDK_KEY_Down;
    case 0x2D: return GDK_KEY_Insert;
    case VK_DELETE: return GDK_KEY_Delete;
    default: break;
  }
  // The twelve codes from 0x70 to 0x7B map to consecutive function keys: 0x72 gives GDK_KEY_F1 +
  // 2, that is F3.
  if (vk >= 0x70 && vk <= 0x7B) return GDK_KEY_F1 + (vk - 0x70);
  bool letterOrDigit = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
  // Ctrl+A is sent as the lower-case keyval with the control mask; digits stay as they are. A
  // result of 0 makes Key return false without sending anything.
  if (letterOrDigit && (modifiers & MK_CONTROL)) return gdk_keyval_to_lower(vk);
  return 0;
}

// What the pointer events share: where, when, and the keys held.
template <class Event>
void PlacePointerEvent(Event& e, GdkWindow* window, Point pt, guint state) {
  // send_event marks the event as synthetic, and the given point serves as both window and root
  // coordinates.
  e.window = window;
  e.send_event = TRUE;
  e.time = GDK_CURRENT_TIME;
  e.x = e.x_root = pt.x;
  e.y = e.y_root = pt.y;
  e.state = state;
}

}  // namespace

// Holds everything a page owns and is the data pointer of every engine signal. Its lifetime is
// governed by the shared_ptr that WebPage holds and by the weak self pointer that handlers lock.
struct WebPage::Impl {
  struct WebObjectUnref {
    // Drops one reference when the owning pointer goes, so each engine object created here is
    // released with the Impl.
    void operator()(gpointer object) const { g_object_unref(object); }
  };
  template <class T>
  using WebObjectPtr = std::unique_ptr<T, WebObjectUnref>;

  // Refers to the table that WebKitLibrary::Get keeps in a function-local static, so it stays
  // valid for the whole process.
  const WebKitLibrary& wk;
  // Every signal handler reports through this client, so the client must outlive the Impl or drop
  // it first.
  IWebPageClient& client;
  WebObjectPtr<WebKitWebsiteDataManager> dataManager;
  WebObjectPtr<WebKitWebContext> context;
  WebObjectPtr<WebKitUserContentManager> scripts;
  GtkWidget* window = nullptr;  // the off-screen window; owned by GTK until destroyed
  GtkWidget* view = nullptr;    // inside the window
  // Created with the Impl and cancelled first in the destructor, so pending script runs end
  // without calling back.
  GCancellable* cancellable = g_cancellable_new();
  std::string ownFileUri;  // the one file address the owner loaded itself
  Size size;
  // The content size in zoomed pixels, as last reported to the client.
  Size contentSize;
  double zoom = 1.0;
  // Set at LOAD_STARTED and cleared at LOAD_FINISHED or when the web process ends; it decides
  // whether a crash reports a failed load.
  bool loading = false;
  bool loadFailed = false;
  bool stopRequested = false;  // by the owner: its cancelled load still ends with a result
  bool superseded = false;     // a load cancelled by the next one: it ends without a result
  // Allows at most one size query at a time; further requests while one is pending are dropped.
  bool contentSizePending = false;
  // Set in Create right after the shared_ptr is made, before any signal is connected.
  std::weak_ptr<Impl> self;

  Impl(const WebKitLibrary& library, IWebPageClient& pageClient) : wk(library), client(pageClient) {}
  ~Impl() {
    // The order matters. Cancelling first turns pending script callbacks into cancellations.
    // Disconnecting the handlers that carry this pointer keeps signals from reaching a freed Impl.
    // Destroying the window also destroys the view it contains.
    g_cancellable_cancel(cancellable);
    if (view) g_signal_handlers_disconnect_by_data(view, this);
    if (window) {
      g_signal_handlers_disconnect_by_data(window, this);
      gtk_widget_destroy(window);
    }
    if (scripts) g_signal_handlers_disconnect_by_data(scripts.get(), this);
    g_object_unref(cancellable);
  }

  WebKitWebView* View() const { return reinterpret_cast<WebKitWebView*>(view); }

  // Delivers the event synchronously to the view and frees it. Freeing also drops the window
  // reference that EventWindow added.
  void SendEvent(GdkEvent* event, GdkDevice* device, bool* taken) {
    gdk_event_set_device(event, device);
    gboolean handled = gtk_widget_event(view, event);
    if (taken) *taken = handled != FALSE;
    gdk_event_free(event);
  }
  GdkDevice* Pointer() const {
    return gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view)));
  }
  GdkDevice* Keyboard() const {
    return gdk_seat_get_keyboard(gdk_display_get_default_seat(gtk_widget_get_display(view)));
  }
  // An extra reference is taken because gdk_event_free releases the event's window.
  GdkWindow* EventWindow() const { return GDK_WINDOW(g_object_ref(gtk_widget_get_window(view))); }

  // Sends a press and then a release with the same keyval. The hardware keycode and group come
  // from the first keymap entry for the keyval. The result is whether the press was handled.
  bool SendKey(guint keyval, guint state) {
    bool taken = false;
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* e = gdk_event_new(type);
      e->key.window = EventWindow();
      e->key.send_event = TRUE;
      e->key.time = GDK_CURRENT_TIME;
      e->key.state = state;
      e->key.keyval = keyval;
      GdkKeymapKey* keys = nullptr;
      gint count = 0;
      if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gtk_widget_get_display(view)), keyval, &keys,
                                            &count) &&
          count > 0) {
        e->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        e->key.group = static_cast<guint8>(keys[0].group);
      }
      // keys stays null when the keymap has no entry, which g_free accepts.
      g_free(keys);
      char utf8[8] = {};
      // Only printable characters fill the event string: 'a' gives "a" with length 1, while Return
      // maps to a code below 0x20 and leaves it empty. The zeroed 8-byte buffer holds any UTF-8
      // character plus its terminator.
      if (gunichar c = gdk_keyval_to_unicode(keyval); c >= 0x20) g_unichar_to_utf8(c, utf8);
      e->key.string = g_strdup(utf8);
      e->key.length = static_cast<gint>(std::char_traits<char>::length(utf8));
      bool handled = false;
      SendEvent(e, Keyboard(), &handled);
      // Only the press decides the result; the release's answer is ignored.
      if (type == GDK_KEY_PRESS) taken = handled;
    }
    return taken;
  }

  using ScriptResult = std::function<void(Impl&, bool, const std::string&)>;
  void Run(const std::string& script, ScriptResult done);
  void ReadContentSize();

  // --- engine signals ---
  static gboolean OnDamage(GtkWidget*, GdkEvent*, gpointer data) {
    // Each repaint is reported to the client and triggers a new content-size query. Returning
    // FALSE lets GTK go on handling the damage.
    auto* self = static_cast<Impl*>(data);
    auto keep = self->self.lock();  // the client may drop the page meanwhile
    self->client.OnRepainted();
    self->ReadContentSize();
    return FALSE;
  }
  // A start clears the failure flag. Only the finish reports a result, and intermediate events
  // such as redirects are ignored. A superseded load's finish clears the flag and reports nothing.
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto keep = self->self.lock();  // the client may drop the page meanwhile
    if (event == WEBKIT_LOAD_STARTED) {
      self->loading = true;
      self->loadFailed = false;
      return;
    }
    if (event != WEBKIT_LOAD_FINISHED) return;
    self->loading = false;
    if (self->superseded) {
      self->superseded = false;
      return;
    }
    // An HTTP error page still "loads"; the page wanted is not there.
    guint status = 0;
    // Without a main resource or response the status stays 0, which counts as success unless the
    // load failed; a 404 counts as failure.
    if (WebKitWebResource* main = self->wk.webkit_web_view_get_main_resource(self->View())) {
      if (WebKitURIResponse* response = self->wk.webkit_web_resource_get_response(main)) {
        status = self->wk.webkit_uri_response_get_status_code(response);
      }
    }
    self->client.OnLoadFinished(!self->loadFailed && status < 400);
    self->ReadContentSize();
  }
  // WebKit emits this before the finish of the same load. A cancellation the owner did not ask for
  // means the next load replaced this one, so the finish stays silent. Any other failure,
  // including a Stop, makes the finish report false. No client call happens here, so no lock is
  // taken.
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (g_error_matches(error, self->wk.webkit_network_error_quark(), WEBKIT_NETWORK_ERROR_CANCELLED) &&
        !self->stopRequested) {
      self->superseded = true;
    } else {
      self->loadFailed = true;
    }
    return TRUE;  // no error page of the engine's own: a failed load shows nothing
  }
  // A crash reports a failed load only while a load is running; otherwise it is only logged.
  static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto keep = self->self.lock();  // the client may drop the page meanwhile
    OutputDebugText("web view: the web process ended");
    if (!self->loading) return;
    self->loading = false;
    self->client.OnLoadFinished(false);
  }
  // The client hears the new address, or an empty string when the view has none, and the size is
  // measured again.
  static void OnUriChanged(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto keep = self->self.lock();  // the client may drop the page meanwhile
    const char* uri = self->wk.webkit_web_view_get_uri(self->View());
    self->client.OnUrlChanged(Widen(uri ? uri : ""));
    self->ReadContentSize();
  }
  static void OnResourceStarted(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer data) {
    // The weak pointer each handler gets is freed by the closure's destroy notify when the handler
    // goes away with the resource.
    auto* self = static_cast<Impl*>(data);
    // A resource may outlive the page by a little: its handlers hold the page weakly.
    auto connect = [&](const char* signal, GCallback callback) {
      g_signal_connect_data(resource, signal, callback, new std::weak_ptr<Impl>(self->self),
                            [](gpointer p, GClosure*) { delete static_cast<std::weak_ptr<Impl>*>(p); },
                            GConnectFlags{});
    };
    connect("finished", G_CALLBACK(OnResourceFinished));
    connect("failed", G_CALLBACK(OnResourceFailed));
    self->client.OnResourceBegin();
  }
  static void OnResourceFinished(WebKitWebResource*, gpointer data) {
    // The end of a resource is reported only while the page still exists.
    if (auto self = static_cast<std::weak_ptr<Impl>*>(data)->lock()) self->client.OnResourceEnd();
  }
  static void OnResourceFailed(WebKitWebResource* resource, GError* error, gpointer data) {
    auto self = static_cast<std::weak_ptr<Impl>*>(data)->lock();
    // The main document's failure is the load's own result; a resource left
    // behind by a new load or a stop has not failed.
    if (!self || resource == self->wk.webkit_web_view_get_main_resource(self->View())) return;
    if (g_error_matches(error, self->wk.webkit_network_error_quark(), WEBKIT_NETWORK_ERROR_CANCELLED)) return;
    self->client.OnResourceFailed();
  }
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const bool navigation =
        type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    if (!navigation) return FALSE;
    WebKitNavigationAction* action = self->wk.webkit_navigation_policy_decision_get_navigation_action(
        reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
    const char* uri = self->wk.webkit_uri_request_get_uri(self->wk.webkit_navigation_action_get_request(action));
    if (IsWebFileUri(uri) && self->ownFileUri != uri) {
      OutputDebugText(std::string("web view: a page may not open local files: ") + uri);
      self->wk.webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
    // The client is told first. The requested address then loads in this same view, and returning
    // null creates no new view.
    auto* self = static_cast<Impl*>(data);
    auto keep = self->self.lock();  // the client may drop the page meanwhile
    self->client.OnNewWindow();
    self->wk.webkit_web_view_load_request(view, self->wk.webkit_navigation_action_get_request(action));
    return nullptr;
  }
  static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    // The posted value is turned into text, widened and passed on; the engine's string is freed
    // afterwards.
    auto* self = static_cast<Impl*>(data);
    auto keep = self->self.lock();  // the client may drop the page meanwhile
    char* text = self->wk.jsc_value_to_string(self->wk.webkit_javascript_result_get_js_value(result));
    self->client.OnScriptMessage(Widen(text ? text : ""));
    g_free(text);
  }
};

// A script run that may end after its page: it holds the page weakly.
void WebPage::Impl::Run(const std::string& script, ScriptResult done) {
  // Carries the weak page and the callback through the C callback. The unique_ptr inside the
  // callback frees it on every return path.
  struct Pending {
    std::weak_ptr<Impl> page;
    ScriptResult done;
  };
  auto* pending = new Pending{self, std::move(done)};
  // The script is passed with its length, without a world name or source address, and is tied to
  // the page's cancellable.
  wk.webkit_web_view_evaluate_javascript(
      View(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, cancellable,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        auto self = pending->page.lock();
        // If the page is gone, the result is dropped without calling done.
        if (!self) return;
        GError* error = nullptr;
        JSCValue* value = self->wk.webkit_web_view_evaluate_javascript_finish(reinterpret_cast<WebKitWebView*>(source),
                                                                             result, &error);
        if (!value) {
          // Cancelled means the page is going away: nobody is waiting any more.
          bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
          std::string message = error ? error->message : "";
          g_clear_error(&error);
          // Other errors reach done with ok false and the engine's message, or an empty one.
          if (!cancelled) pending->done(*self, false, message);
          return;
        }
        std::string text;
        // An undefined result gives ok true with empty text.
        if (!self->wk.jsc_value_is_undefined(value)) {
          char* s = self->wk.jsc_value_to_string(value);
          text = s ? s : "";
          g_free(s);
        }
        g_object_unref(value);
        pending->done(*self, true, text);
      },
      pending);
}

void WebPage::Impl::ReadContentSize() {
  // The query measures the root element. If a measurement is already pending, this call does
  // nothing.
  if (contentSizePending) return;
  contentSizePending = true;
  // The root element's scroll size: the content, and at least the viewport.
  Run("(document.documentElement ? document.documentElement.scrollWidth + ',' + "
      "document.documentElement.scrollHeight : '0,0')",
      [](Impl& page, bool ok, const std::string& text) {
        page.contentSizePending = false;
        int w = 0;
        int h = 0;
        // The pending flag is cleared on every answer that arrives. An error or unparsable text
        // leaves the stored size unchanged.
        if (!ok || std::sscanf(text.c_str(), "%d,%d", &w, &h) != 2) return;
        // Rounded after zooming: 800,1200 at zoom 1.25 gives 1000×1500.
        Size size{static_cast<int>(w * page.zoom + 0.5), static_cast<int>(h * page.zoom + 0.5)};
        // The client hears only about changes.
        if (size == page.contentSize) return;
        page.contentSize = size;
        page.client.OnContentSize(size);
      });
}

std::unique_ptr<WebPage> WebPage::Create(IWebPageClient& client, const WebPageSettings& settings) {
  // WebKit lives on the thread that drives GLib's default context (GTK's).
  if (static_cast<pid_t>(syscall(SYS_gettid)) != getpid()) {
    OutputDebugText("web view: pages are shown only in windows of the main thread");
    return nullptr;
  }
  const WebKitLibrary* wk = WebKitLibrary::Get();
  // Each failed check returns null, and the owner then has no page.
  if (!wk) return nullptr;
  // GTK is initialised here only when no default display exists yet. The missing-display message
  // is written once per process.
  if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr)) {
    static bool said = false;
    if (!said) OutputDebugText("web view: no display, pages are not shown");
    said = true;
    return nullptr;
  }
  // A non-empty answer from the sandbox check means no page.
  if (!WebSandboxProblem().empty()) return nullptr;
  auto impl = std::make_shared<Impl>(*wk, client);
  impl->self = impl;
  // Site data and cache go under the folders from the settings, and cookies persist in an SQLite
  // file.
  impl->dataManager.reset(static_cast<WebKitWebsiteDataManager*>(wk->webkit_website_data_manager_new(
      "base-data-directory", settings.dataFolder.c_str(), "base-cache-directory", settings.cacheFolder.c_str(),
      nullptr)));
  wk->webkit_cookie_manager_set_persistent_storage(
      wk->webkit_website_data_manager_get_cookie_manager(impl->dataManager.get()), settings.cookieFile.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  impl->context.reset(wk->webkit_web_context_new_with_website_data_manager(impl->dataManager.get()));
  // Pages run in bubblewrap's sandbox (off by default in this API version).
  wk->webkit_web_context_set_sandbox_enabled(impl->context.get(), TRUE);
  impl->scripts.reset(wk->webkit_user_content_manager_new());
  // The detailed signal name matches the handler name that is registered right after, so only
  // messages posted to that name arrive.
  g_signal_connect(impl->scripts.get(), (std::string("script-message-received::") + kWebScriptHandler).c_str(),
                   G_CALLBACK(Impl::OnScriptMessage), impl.get());
  wk->webkit_user_content_manager_register_script_message_handler(impl->scripts.get(), kWebScriptHandler);

  // The view is created by type through g_object_new, since its constructor function is not in the
  // bound table.
  impl->view = GTK_WIDGET(g_object_new(wk->webkit_web_view_get_type(), "web-context", impl->context.get(),
                                       "user-content-manager", impl->scripts.get(), nullptr));
  WebKitWebView* view = impl->View();
  WebKitSettings* s = wk->webkit_web_view_get_settings(view);
  // Pixels come from the off-screen window's surface, which only the
  // non-composited renderer draws into.
  wk->webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Pages cannot read other files through file: addresses or open windows from scripts on their
  // own.
  wk->webkit_settings_set_allow_file_access_from_file_urls(s, FALSE);
  wk->webkit_settings_set_allow_universal_access_from_file_urls(s, FALSE);
  wk->webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
  // Channels go from 0-255 to 0-1: 255 gives 1.0 and 128 about 0.502.
  const GdkRGBA background{settings.background.r / 255.0, settings.background.g / 255.0,
                           settings.background.b / 255.0, settings.background.a / 255.0};
  wk->webkit_web_view_set_background_color(view, &background);

  // Handlers get the raw Impl pointer; the destructor disconnects them by that pointer.
  g_signal_connect(view, "load-changed", G_CALLBACK(Impl::OnLoadChanged), impl.get());
  g_signal_connect(view, "load-failed", G_CALLBACK(Impl::OnLoadFailed), impl.get());
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(Impl::OnProcessTerminated), impl.get());
  g_signal_connect(view, "notify::uri", G_CALLBACK(Impl::OnUriChanged), impl.get());
  g_signal_connect(view, "resource-load-started", G_CALLBACK(Impl::OnResourceStarted), impl.get());
  g_signal_connect(view, "decide-policy", G_CALLBACK(Impl::OnDecidePolicy), impl.get());
  g_signal_connect(view, "create", G_CALLBACK(Impl::OnCreate), impl.get());

  // After the view is added, the window owns it. Showing the window realises both, which gives
  // Surface and the damage signal something to work with.
  impl->window = gtk_offscreen_window_new();
  gtk_container_add(GTK_CONTAINER(impl->window), impl->view);
  g_signal_connect(impl->window, "damage-event", G_CALLBACK(Impl::OnDamage), impl.get());
  gtk_widget_show_all(impl->window);
  return std::unique_ptr<WebPage>(new WebPage(std::move(impl)));
}

WebPage::~WebPage() = default;

void WebPage::DisableEngineForTest(bool disabled) { WebKitLibrary::DisableForTest(disabled); }

void WebPage::Load(const std::wstring& url) {
  std::string uri = Narrow(url);
  // The file address is remembered only for file: loads and cleared for any other, so
  // OnDecidePolicy allows exactly this one file.
  impl_->ownFileUri = IsWebFileUri(uri.c_str()) ? uri : std::string();
  // Cleared so that the cancellation this load causes for the previous one counts as superseded.
  impl_->stopRequested = false;
  impl_->wk.webkit_web_view_load_uri(impl_->View(), uri.c_str());
}

void WebPage::Stop() {
  // Set before stopping, so the load-failed signal of this cancellation sees it and the load ends
  // with a false result.
  impl_->stopRequested = true;
  impl_->wk.webkit_web_view_stop_loading(impl_->View());
}

void WebPage::Resize(Size size) {
  // Sizes are clamped to at least 1: {0, 300} becomes {1, 300}. An unchanged size does nothing.
  size.cx = std::max(size.cx, 1);
  size.cy = std::max(size.cy, 1);
  if (size == impl_->size) return;
  impl_->size = size;
  gtk_widget_set_size_request(impl_->view, size.cx, size.cy);
  gtk_window_resize(GTK_WINDOW(impl_->window), size.cx, size.cy);
}

void WebPage::SetZoom(double zoom) {
  // The zoom is compared exactly. The stored size is reset so the next measurement differs from it
  // and reaches the client, unless the page measures 0×0.
  if (zoom == impl_->zoom) return;
  impl_->zoom = zoom;
  impl_->wk.webkit_web_view_set_zoom_level(impl_->View(), zoom);
  impl_->contentSize = {};
  impl_->ReadContentSize();
}

cairo_surface_t* WebPage::Surface() const {
  // Pixels are read from the off-screen window's cairo surface, which GTK owns.
  return gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(impl_->window));
}

Size WebPage::GetContentSize() const { return impl_->contentSize; }

bool WebPage::Mouse(WebMouse kind, WebButton button, Point pt, unsigned modifiers) {
  const guint state = WebGdkModifiers(modifiers);
  bool taken = false;
  // A move sends one motion event and returns whether the view took it.
  if (kind == WebMouse::Move) {
    GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
    PlacePointerEvent(e->motion, impl_->EventWindow(), pt, state);
    impl_->SendEvent(e, impl_->Pointer(), &taken);
    return taken;
  }
  // Without a button nothing is sent. Left maps to GDK button 1 and every other button to 3.
  if (button == WebButton::None) return false;
  const guint number = button == WebButton::Left ? 1 : 3;
  auto send = [&](GdkEventType type) {
    GdkEvent* e = gdk_event_new(type);
    PlacePointerEvent(e->button, impl_->EventWindow(), pt, state);
    e->button.button = number;
    impl_->SendEvent(e, impl_->Pointer(), &taken);
  };
  switch (kind) {
    case WebMouse::Down: send(GDK_BUTTON_PRESS); break;
    case WebMouse::Up: send(GDK_BUTTON_RELEASE); break;
    case WebMouse::DoubleClick:
      // As GTK reports one: a press, then the double press.
      send(GDK_BUTTON_PRESS);
      send(GDK_2BUTTON_PRESS);
      break;
    case WebMouse::Move: break;
  }
  // For a double click the answer is the one given to the second event.
  return taken;
}

bool WebPage::Wheel(Point pt, int delta, unsigned modifiers) {
  GdkEvent* e = gdk_event_new(GDK_SCROLL);
  PlacePointerEvent(e->scroll, impl_->EventWindow(), pt, WebGdkModifiers(modifiers));
  e->scroll.direction = GDK_SCROLL_SMOOTH;
  // Delta 120 gives delta_y -1.0 (up) and -240 gives 2.0 (down).
  e->scroll.delta_y = -static_cast<double>(delta) / 120.0;  // a wheel notch up is +120
  bool taken = false;
  impl_->SendEvent(e, impl_->Pointer(), &taken);
  return taken;
}

void WebPage::MouseLeave() {
  GdkEvent* e = gdk_event_new(GDK_LEAVE_NOTIFY);
  e->crossing.window = impl_->EventWindow();
  e->crossing.send_event = TRUE;
  e->crossing.time = GDK_CURRENT_TIME;
  e->crossing.mode = GDK_CROSSING_NORMAL;
  e->crossing.detail = GDK_NOTIFY_ANCESTOR;
  // Leaving has no result to return, so the handled flag is not read.
  impl_->SendEvent(e, impl_->Pointer(), nullptr);
}

bool WebPage::Key(unsigned virtualKey, unsigned modifiers) {
  guint keyval = WebKeyvalOf(virtualKey, modifiers);
  // Keys without a keyval give false and send nothing.
  return keyval != 0 && impl_->SendKey(keyval, WebGdkModifiers(modifiers));
}

bool WebPage::Char(wchar_t ch) {
  // Control characters came as their keys already.
  if (ch < 0x20 || ch == 0x7F) return false;
  // The character is sent as its Unicode keyval without modifiers, as a press and release.
  return impl_->SendKey(gdk_unicode_to_keyval(static_cast<guint32>(ch)), 0);
}

void WebPage::Focus(bool focused) {
  // Focus is grabbed only when gained. The focus event is sent in both cases with the keyboard
  // device and freed afterwards.
  if (focused) gtk_widget_grab_focus(impl_->view);
  GdkEvent* e = gdk_event_new(GDK_FOCUS_CHANGE);
  e->focus_change.window = impl_->EventWindow();
  e->focus_change.send_event = TRUE;
  e->focus_change.in = focused ? TRUE : FALSE;
  gdk_event_set_device(e, impl_->Keyboard());
  gtk_widget_send_focus_change(impl_->view, e);
  gdk_event_free(e);
}

void WebPage::RunScript(std::wstring_view script, ScriptDone done) {
  // A null done is accepted, and the UTF-8 result is widened before it reaches the caller.
  impl_->Run(Narrow(script), [done = std::move(done)](Impl&, bool ok, const std::string& value) {
    if (done) done(ok, Widen(value));
  });
}

}  // namespace tw::ui
