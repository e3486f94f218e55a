/*
 * Wraps one undecorated top-level GtkWindow and an input-method context: Init connects each GDK
 * signal to a static handler that gets this object as its data, turns the event into a
 * Windows-style message and calls the client. The host's requests, such as show, bounds, topmost,
 * opacity and title, become GTK calls on the same window. Input handlers record the last event
 * time and button, which BeginMoveDrag hands to the window manager. settingBounds_ keeps configure
 * events handled during SetBounds from being reported back. The destructor disconnects every
 * handler before destroying the widgets, so no callback reaches a destroyed object.
 */
#include "platform/ui/gtk/GtkNativeWindow.h"

#include "platform/base/DebugOutput.h"
#include "platform/ui/paint/Canvas.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/ui/text/UiText.h"

namespace tw::ui {
namespace {

// Only Shift, Ctrl and the left and right buttons are carried over; other GDK masks are dropped.
unsigned Modifiers(guint state) {
  unsigned m = 0;
  if (state & GDK_SHIFT_MASK) m |= MK_SHIFT;
  if (state & GDK_CONTROL_MASK) m |= MK_CONTROL;
  if (state & GDK_BUTTON1_MASK) m |= MK_LBUTTON;
  if (state & GDK_BUTTON3_MASK) m |= MK_RBUTTON;
  return m;
}

// GDK key values as the virtual keys the toolkit looks at; 0 for others.
UINT VirtualKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return VK_RETURN;
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return VK_TAB;
    case GDK_KEY_Delete: return VK_DELETE;
    case GDK_KEY_Left: return VK_LEFT;
    case GDK_KEY_Right: return VK_RIGHT;
    case GDK_KEY_Up: return VK_UP;
    case GDK_KEY_Down: return VK_DOWN;
    case GDK_KEY_Home: return VK_HOME;
    case GDK_KEY_End: return VK_END;
    default: break;
  }
  guint upper = gdk_keyval_to_upper(keyval);
  // Letters are folded to upper case, so 'a' and 'A' give the same key; GDK's values for A to Z
  // and 0 to 9 equal their ASCII codes, which are also the virtual-key codes.
  if ((upper >= GDK_KEY_A && upper <= GDK_KEY_Z) || (upper >= GDK_KEY_0 && upper <= GDK_KEY_9)) return upper;
  return 0;
}

// The client of a host on the GTK thread: straight calls.
class HostClient : public IGtkWindowClient {
 public:
  // Holds a reference only, so the host must outlive the window that uses this client.
  explicit HostClient(SHostWnd& host) : host_(host) {}
  void Paint(cairo_t* cr) override {
    Canvas canvas(cr);
    host_.Render(canvas);
  }
  void Mouse(UINT msg, Point pt, unsigned keys, int wheelDelta) override { host_.InjectMouse(msg, pt, keys, wheelDelta); }
  void Key(UINT msg, UINT keyOrChar, unsigned modifiers) override { host_.InjectKey(msg, keyOrChar, modifiers); }
  void BoundsChanged(const Rect& screen) override { host_.OnNativeBoundsChanged(screen); }
  void CloseRequested() override { host_.SendMessage(WM_CLOSE); }
  bool Drop(Point pt, const std::vector<std::string>& paths) override { return host_.InjectDrop(pt, paths); }
  void FocusChanged(bool in) override { host_.OnNativeFocusChanged(in); }

 private:
  SHostWnd& host_;
};

}  // namespace

GtkNativeWindow::GtkNativeWindow(SHostWnd& host, const NativeWindowParams& params)
    : client_(std::make_shared<HostClient>(host)) {
  Init(params);
}

GtkNativeWindow::GtkNativeWindow(std::shared_ptr<IGtkWindowClient> client, const NativeWindowParams& params)
    : client_(std::move(client)) {
  Init(params);
}

void GtkNativeWindow::Init(const NativeWindowParams& params) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Sinking the floating reference keeps the widget alive until the destructor's own unref, even
  // after gtk_widget_destroy.
  g_object_ref_sink(window_);
  gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
  gtk_widget_set_app_paintable(window_, TRUE);
  if (params.translucent) {
    // The RGBA visual is used only when the screen offers one; otherwise the translucent window
    // stays opaque.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_))) {
      gtk_widget_set_visual(window_, rgba);
    }
  }
  if (params.toolWindow) {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  // Being transient for the owner's window lets the window manager keep it above its owner.
  if (SHostWnd* owner = SHostWnd::FromHwnd(params.owner)) {
    if (INativeWindow* native = owner->NativeWindow(); native && native->NativeHandle()) {
      gtk_window_set_transient_for(GTK_WINDOW(window_), GTK_WINDOW(native->NativeHandle()));
    }
  }
  // Without these masks GTK never emits the matching signals connected below.
  gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);
  gtk_widget_set_can_focus(window_, TRUE);
  g_signal_connect(window_, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(window_, "button-press-event", G_CALLBACK(OnButton), this);
  g_signal_connect(window_, "button-release-event", G_CALLBACK(OnButton), this);
  g_signal_connect(window_, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(window_, "leave-notify-event", G_CALLBACK(OnLeave), this);
  g_signal_connect(window_, "scroll-event", G_CALLBACK(OnScroll), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
  g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKey), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(OnFocus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(OnFocus), this);

  static GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
  // Only "text/uri-list" is accepted, as a copy; GTK_DEST_DEFAULT_ALL lets GTK handle the drag
  // motion, highlight and data request, so only the received data is handled here.
  gtk_drag_dest_set(window_, GTK_DEST_DEFAULT_ALL, &uriList, 1, GDK_ACTION_COPY);
  g_signal_connect(window_, "drag-data-received", G_CALLBACK(OnDragData), this);

  // The multi-context follows the user's chosen input method, and its "commit" signal delivers the
  // text typed.
  im_ = gtk_im_multicontext_new();
  g_signal_connect(im_, "commit", G_CALLBACK(OnCommit), this);
}

GtkNativeWindow::~GtkNativeWindow() {
  // Handlers are disconnected first, so signals emitted while the widgets are destroyed never
  // reach this object.
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(im_, this);
  gtk_im_context_set_client_window(im_, nullptr);
  g_object_unref(im_);
  // Destroying drops GTK's own hold; the unref that follows releases the reference taken in Init.
  gtk_widget_destroy(window_);
  g_object_unref(window_);
}

void GtkNativeWindow::Show(bool visible, bool activate) {
  if (!visible) {
    gtk_widget_hide(window_);
    return;
  }
  // With activate false the window is shown without taking the keyboard focus.
  gtk_window_set_accept_focus(GTK_WINDOW(window_), activate);
  gtk_widget_show(window_);
  // The input method needs the GdkWindow, which exists only once the widget has been shown.
  gtk_im_context_set_client_window(im_, gtk_widget_get_window(window_));
  if (activate) gtk_window_present(GTK_WINDOW(window_));
}

void GtkNativeWindow::ShowMinimized() {
  // Iconified before it is mapped, the window manager maps it iconic at once.
  gtk_window_iconify(GTK_WINDOW(window_));
  gtk_widget_show(window_);
  gtk_im_context_set_client_window(im_, gtk_widget_get_window(window_));
}

void GtkNativeWindow::Raise() {
  if (!gtk_widget_get_visible(window_)) return;
  // A window manager links a window to the one it is transient for only
  // when both are mapped: an owner mapped after this window is named again.
  if (GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(window_))) {
    // Clearing and setting the owner again makes the window manager link the two windows now that
    // both may be mapped.
    gtk_window_set_transient_for(GTK_WINDOW(window_), nullptr);
    gtk_window_set_transient_for(GTK_WINDOW(window_), owner);
  }
  if (GdkWindow* gdk = gtk_widget_get_window(window_)) gdk_window_raise(gdk);
}

void GtkNativeWindow::SetBounds(const Rect& screen) {
  // Configure events handled while the flag is set are not reported to the client as moves made by
  // the user.
  settingBounds_ = true;
  gtk_window_move(GTK_WINDOW(window_), screen.left, screen.top);
  // GTK needs a size of at least one pixel, so an empty rectangle becomes 1 by 1.
  gtk_window_resize(GTK_WINDOW(window_), std::max(1, screen.Width()), std::max(1, screen.Height()));
  settingBounds_ = false;
}

void GtkNativeWindow::SetTopmost(bool topmost) { gtk_window_set_keep_above(GTK_WINDOW(window_), topmost); }

// Alpha 0 to 255 becomes GTK's 0.0 to 1.0, e.g. 128 gives about 0.5.
void GtkNativeWindow::SetOpacity(std::uint8_t alpha) { gtk_widget_set_opacity(window_, alpha / 255.0); }

void GtkNativeWindow::SetTitle(const std::wstring& title) {
  gtk_window_set_title(GTK_WINDOW(window_), Narrow(title).c_str());
}

void GtkNativeWindow::Invalidate() { gtk_widget_queue_draw(window_); }

void GtkNativeWindow::BeginMoveDrag(Point screen) {
  // The window manager is given the button and time of the last input event, the press that starts
  // the caption drag.
  gtk_window_begin_move_drag(GTK_WINDOW(window_), lastButton_, screen.x, screen.y, lastEventTime_);
}

bool GtkNativeWindow::DeliverUriList(Point pt, const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const auto& uri : uris) {
    GError* error = nullptr;
    // Only file URIs convert; any other address returns null with an error.
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, &error);
    if (path) {
      paths.emplace_back(path);
      g_free(path);
    } else {
      // Only local files can be taken; other addresses are left out.
      tw::OutputDebugText("drop: not a local file: " + uri);
      g_clear_error(&error);
    }
  }
  // The client gets the list even when no path converted, and its answer tells the drag source
  // whether the drop was taken.
  return client_->Drop(pt, paths);
}

gboolean GtkNativeWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
  auto* w = static_cast<GtkNativeWindow*>(self);
  w->client_->Paint(cr);
  // TRUE stops other draw handlers from painting over the host's frame.
  return TRUE;
}

gboolean GtkNativeWindow::OnButton(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* w = static_cast<GtkNativeWindow*>(self);
  w->lastEventTime_ = e->time;
  w->lastButton_ = static_cast<int>(e->button);
  Point pt{static_cast<int>(e->x), static_cast<int>(e->y)};
  unsigned mods = Modifiers(e->state);
  UINT msg = 0;
  if (e->type == GDK_BUTTON_PRESS) {
    // Buttons 1, 3 and 2 are left, right and middle; any other button gives 0 and is dropped. GDK
    // sends a plain press before a double-press, so a double click yields a down and then a
    // double-click message.
    msg = e->button == 1 ? WM_LBUTTONDOWN : e->button == 3 ? WM_RBUTTONDOWN : e->button == 2 ? WM_MBUTTONDOWN : 0;
  } else if (e->type == GDK_2BUTTON_PRESS && e->button == 1) {
    msg = WM_LBUTTONDBLCLK;
  } else if (e->type == GDK_BUTTON_RELEASE) {
    msg = e->button == 1 ? WM_LBUTTONUP : e->button == 3 ? WM_RBUTTONUP : e->button == 2 ? WM_MBUTTONUP : 0;
  }
  if (msg) w->client_->Mouse(msg, pt, mods);
  return TRUE;
}

gboolean GtkNativeWindow::OnMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
  auto* w = static_cast<GtkNativeWindow*>(self);
  w->lastEventTime_ = e->time;
  w->client_->Mouse(WM_MOUSEMOVE, {static_cast<int>(e->x), static_cast<int>(e->y)}, Modifiers(e->state));
  return TRUE;
}

gboolean GtkNativeWindow::OnLeave(GtkWidget*, GdkEventCrossing* e, gpointer self) {
  auto* w = static_cast<GtkNativeWindow*>(self);
  // Only normal crossings count; leaves caused by grabs, as when a drag starts, are not reported.
  if (e->mode == GDK_CROSSING_NORMAL) w->client_->Mouse(WM_MOUSELEAVE, {});
  // FALSE lets GTK's own handling of the crossing go on.
  return FALSE;
}

gboolean GtkNativeWindow::OnScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
  auto* w = static_cast<GtkNativeWindow*>(self);
  int delta = 0;
  if (e->direction == GDK_SCROLL_UP) delta = 120;
  else if (e->direction == GDK_SCROLL_DOWN) delta = -120;
  else if (e->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(-e->delta_y * 120);
  if (delta) w->client_->Mouse(WM_MOUSEWHEEL, {static_cast<int>(e->x), static_cast<int>(e->y)}, Modifiers(e->state), delta);
  return TRUE;
}

gboolean GtkNativeWindow::OnKey(GtkWidget*, GdkEventKey* e, gpointer self) {
  auto* w = static_cast<GtkNativeWindow*>(self);
  w->lastEventTime_ = e->time;
  UINT vk = VirtualKey(e->keyval);
  // The key-down goes out before input-method filtering, so navigation keys reach the host even
  // when the input method takes the event.
  if (e->type == GDK_KEY_PRESS && vk) w->client_->Key(WM_KEYDOWN, vk, Modifiers(e->state));
  // Typed text comes from the input method ("commit").
  if (!(e->state & GDK_CONTROL_MASK) && gtk_im_context_filter_keypress(w->im_, e)) return TRUE;
  if (e->type == GDK_KEY_RELEASE && vk) w->client_->Key(WM_KEYUP, vk, Modifiers(e->state));
  return TRUE;
}

void GtkNativeWindow::OnCommit(GtkIMContext*, gchar* text, gpointer self) {
  auto* w = static_cast<GtkNativeWindow*>(self);
  // Each wide character of the committed UTF-8 text goes to the host as its own WM_CHAR.
  for (wchar_t c : Widen(text)) w->client_->Key(WM_CHAR, static_cast<UINT>(c));
}

gboolean GtkNativeWindow::OnConfigure(GtkWidget*, GdkEventConfigure* e, gpointer self) {
  auto* w = static_cast<GtkNativeWindow*>(self);
  // The event's position and size become a screen rectangle, e.g. 10,20 with 300 by 200 gives {10,
  // 20, 310, 220}.
  if (!w->settingBounds_) w->client_->BoundsChanged({e->x, e->y, e->x + e->width, e->y + e->height});
  return FALSE;
}

gboolean GtkNativeWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkNativeWindow*>(self);
  w->client_->CloseRequested();
  return TRUE;  // the host decides
}

gboolean GtkNativeWindow::OnFocus(GtkWidget*, GdkEventFocus* e, gpointer self) {
  auto* w = static_cast<GtkNativeWindow*>(self);
  // The input method's focus follows the window's, so it only composes text while the window has
  // focus.
  if (e->in) gtk_im_context_focus_in(w->im_);
  else gtk_im_context_focus_out(w->im_);
  w->client_->FocusChanged(e->in != 0);
  return FALSE;
}

void GtkNativeWindow::OnDragData(GtkWidget*, GdkDragContext* ctx, gint x, gint y, GtkSelectionData* data, guint,
                                 guint time, gpointer self) {
  auto* w = static_cast<GtkNativeWindow*>(self);
  std::vector<std::string> uris;
  if (gchar** list = gtk_selection_data_get_uris(data)) {
    for (gchar** u = list; *u; ++u) uris.emplace_back(*u);
    g_strfreev(list);
  }
  // The drop position comes in window coordinates, the same client points as the mouse messages.
  bool taken = w->DeliverUriList({x, y}, uris);
  // Success is what the client answered; FALSE for delete means the source keeps its data, as for
  // a copy.
  gtk_drag_finish(ctx, taken, FALSE, time);
}

}  // namespace tw::ui
