#pragma once
// WebKitGTK, loaded at run time. The program is built against the engine's
// headers only and binds the functions it uses by name from
// "libwebkit2gtk-4.1.so.0" (the system's library, found by its so-name) the
// first time a web view is made. Without the library, or with one that lacks
// a function, there is no engine: web views stay without a page, and the
// reason is written once to the debug output. Nothing here may call a WebKit
// function directly: the program does not link the library, so such a call
// would not even link.
#include <webkit2/webkit2.h>

namespace tw::ui {

#define TW_WEBKIT_FUNCTIONS(X)                              \
  X(webkit_web_view_get_type)                               \
  X(webkit_website_data_manager_new)                        \
  X(webkit_website_data_manager_get_cookie_manager)         \
  X(webkit_cookie_manager_set_persistent_storage)           \
  X(webkit_web_context_new_with_website_data_manager)       \
  X(webkit_web_context_set_sandbox_enabled)                 \
  X(webkit_user_content_manager_new)                        \
  X(webkit_user_content_manager_register_script_message_handler) \
  X(webkit_web_view_get_settings)                           \
  X(webkit_settings_set_hardware_acceleration_policy)       \
  X(webkit_settings_set_allow_file_access_from_file_urls)   \
  X(webkit_settings_set_allow_universal_access_from_file_urls) \
  X(webkit_settings_set_javascript_can_open_windows_automatically) \
  X(webkit_web_view_set_background_color)                   \
  X(webkit_web_view_set_zoom_level)                         \
  X(webkit_web_view_load_uri)                               \
  X(webkit_web_view_load_request)                           \
  X(webkit_web_view_stop_loading)                           \
  X(webkit_web_view_get_uri)                                \
  X(webkit_web_view_get_main_resource)                      \
  X(webkit_web_resource_get_response)                       \
  X(webkit_uri_response_get_status_code)                    \
  X(webkit_web_view_evaluate_javascript)                    \
  X(webkit_web_view_evaluate_javascript_finish)             \
  X(webkit_javascript_result_get_js_value)                  \
  X(jsc_value_to_string)                                    \
  X(jsc_value_is_undefined)                                 \
  X(webkit_navigation_action_get_request)                   \
  X(webkit_navigation_policy_decision_get_navigation_action) \
  X(webkit_policy_decision_ignore)                          \
  X(webkit_network_error_quark)                             \
  X(webkit_uri_request_get_uri)

// The bound functions, each with its own name and its header's type.
struct WebKitLibrary {
#define TW_WEBKIT_MEMBER(name) decltype(&::name) name = nullptr;
  TW_WEBKIT_FUNCTIONS(TW_WEBKIT_MEMBER)
#undef TW_WEBKIT_MEMBER

  // The process's engine, loaded on the first call; null without one.
  static const WebKitLibrary* Get();
  // Tests make Get answer "no engine" while disabled.
  static void DisableForTest(bool disabled);
};

}  // namespace tw::ui
