// SPDX-License-Identifier: MIT
#include <gtk/gtk.h>
#include <spdlog/spdlog.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "HostBridge.h"
#include "host/Host.h"

namespace host {
namespace {

// The name under which the page reaches the bridge: window.webkit.messageHandlers.lcr.
constexpr const char* kHandlerName = "lcr";

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

// What the signal callbacks need; lives on run()'s stack for the whole loop.
struct Session {
  const ScriptInterface& script;
  int status = 0;
};

void answer(const ScriptInterface& script, JSCValue* message, WebKitScriptMessageReply* reply) {
  // The page sends a JSON text; an object posted as it is serves as well.
  const GText text(jsc_value_is_string(message) ? jsc_value_to_string(message)
                                                : jsc_value_to_json(message, 0));
  const MessageReply result = handleMessage(script, text ? text.get() : "");
  if (result.ok) {
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), result.text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(reply, result.text.c_str());
  }
}

class WebKitGtkBackend final : public Backend {
 public:
  int run(const Window& window, bool debug) override {
    const WindowSettings& settings = window.settings;
    Session session{window.script};

    GtkWidget* frame = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(frame), settings.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(frame), settings.width, settings.height);
    GdkGeometry hints{};
    hints.min_width = settings.min_width;
    hints.min_height = settings.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(frame), nullptr, &hints, GDK_HINT_MIN_SIZE);
    if (settings.fullscreen) gtk_window_fullscreen(GTK_WINDOW(frame));

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    const std::string message_signal =
        std::string("script-message-with-reply-received::") + kHandlerName;
    g_signal_connect(manager, message_signal.c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, Session* self) -> gboolean {
                       answer(self->script, message, reply);
                       return TRUE;
                     }),
                     &session);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                           nullptr);
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
    g_object_unref(manager);
    // Debug on: Inspect Element in the context menu; the inspector opens only when asked for.
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                debug);

    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView* web_view, WebKitLoadEvent event, gpointer) {
                       if (event == WEBKIT_LOAD_FINISHED) {
                         spdlog::debug("page loaded: {}", webkit_web_view_get_uri(web_view));
                       }
                     }),
                     nullptr);
    g_signal_connect(view, "notify::title",
                     G_CALLBACK(+[](WebKitWebView* web_view, GParamSpec*, gpointer) {
                       const char* title = webkit_web_view_get_title(web_view);
                       spdlog::debug("page title: {}", title ? title : "");
                     }),
                     nullptr);
    g_signal_connect(view, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                    gpointer) -> gboolean {
                       spdlog::error("the page did not load: {}: {}", uri, error->message);
                       return FALSE;
                     }),
                     nullptr);
    // Without its web process the window would stay blank; end instead of showing that.
    g_signal_connect(
        view, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, Session* self) {
          spdlog::error("the page's web process ended ({})",
                        reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory");
          self->status = 1;
          gtk_main_quit();
        }),
        &session);
    gtk_container_add(GTK_CONTAINER(frame), view);
    g_signal_connect(frame, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GError* error = nullptr;
    const GText uri(g_filename_to_uri(settings.page.c_str(), nullptr, &error));
    if (!uri) {
      const std::string message = error->message;
      g_error_free(error);
      gtk_widget_destroy(frame);
      throw StartError("cannot open the page " + settings.page.string() + ": " + message);
    }
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.get());
    gtk_widget_show_all(frame);
    gtk_main();
    return session.status;
  }
};

}  // namespace

std::unique_ptr<Backend> loadWebKitGtkBackend() {
  if (!gtk_init_check(nullptr, nullptr)) {
    throw StartError("no display to open a window on; start with --backend browser instead");
  }
  return std::make_unique<WebKitGtkBackend>();
}

}  // namespace host
