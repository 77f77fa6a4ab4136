// SPDX-License-Identifier: MIT
#include <gtk/gtk.h>
#include <spdlog/spdlog.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HostBridge.h"
#include "host/Host.h"

namespace host {
namespace {

// The page and its calls come from the program itself under lcr://app/: files of the page's
// folder, and POST /api/NAME for the operations, answered as the browser back-end answers them.
constexpr const char* kScheme = "lcr";
constexpr std::string_view kOrigin = "lcr://app";

// What the scheme handler needs; lives on run()'s stack for the whole loop.
struct Session {
  std::filesystem::path root;
  const ScriptInterface& script;
  int status = 0;
  std::string probe;        ///< a script to run in the page once it has loaded; see kProbeVariable
  int calls_in_flight = 0;  ///< calls running on GLib's thread pool; touched on the main thread
};

// For the window's smoke test and measurements: the body of an async function run in the loaded
// page, whose answer is logged as "window probe: ...". It can do nothing that the page's own
// inspector (always on here) could not.
constexpr const char* kProbeVariable = "LCR_WINDOW_PROBE";

std::string readProbe() {
  const char* file = std::getenv(kProbeVariable);
  if (!file || !*file) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) throw StartError(std::string("cannot read ") + kProbeVariable + " " + file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void runProbe(WebKitWebView* view, const std::string& probe) {
  webkit_web_view_call_async_javascript_function(
      view, probe.c_str(), static_cast<gssize>(probe.size()), nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          spdlog::info("window probe failed: {}", error ? error->message : "no value");
          if (error) g_error_free(error);
          return;
        }
        gchar* text = jsc_value_to_string(value);
        spdlog::info("window probe: {}", text ? text : "");
        g_free(text);
        g_object_unref(value);
      },
      nullptr);
}

template <typename T>
struct GObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectDeleter<T>>;

// The request's body, or nothing when it is larger than a call may be.
std::optional<std::string> readBody(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  GRef<GInputStream> owned(stream);
  char chunk[16 * 1024];
  for (;;) {
    const gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    body.append(chunk, static_cast<std::size_t>(n));
    if (body.size() > kMaxBodyBytes) return std::nullopt;
  }
  return body;
}

void finish(WebKitURISchemeRequest* request, Answer answer) {
  const gsize length = answer.body.size();
  auto* text = new std::string(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      text->data(), length, [](gpointer data) { delete static_cast<std::string*>(data); }, text);
  GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GRef<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  const std::string type(answer.content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  if (!answer.allow.empty()) {
    soup_message_headers_append(headers, "Allow", std::string(answer.allow).c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A call on its way through GLib's thread pool.
struct PendingCall {
  Session& session;
  std::string path;
  std::string body;
  Answer answer;
};

// Calls run off the main thread, so that a long one (a whole map) does not stall the window and
// calls that the page makes at once run side by side; files are answered at once.
void answer(Session& session, WebKitURISchemeRequest* request) {
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri.starts_with(kOrigin))
    return finish(request, failureAnswer(404, kinds::not_found, "no such file"));
  std::string path = decodedPath(uri.substr(kOrigin.size()));
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (auto refusal = refuseMethod(method ? method : "GET", path)) return finish(request, *refusal);
  if (!isCall(path)) return finish(request, route(session.root, session.script, path, {}));
  auto body = readBody(request);
  if (!body) {
    return finish(request,
                  failureAnswer(413, kinds::too_large, "the request body is larger than 64 KiB"));
  }
  ++session.calls_in_flight;
  auto* pending = new PendingCall{session, std::move(path), std::move(*body), {}};
  GTask* task = g_task_new(
      request, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer) {
        auto* call = static_cast<PendingCall*>(g_task_get_task_data(G_TASK(result)));
        --call->session.calls_in_flight;
        finish(WEBKIT_URI_SCHEME_REQUEST(source), std::move(call->answer));
      },
      nullptr);
  g_task_set_task_data(task, pending,
                       [](gpointer data) { delete static_cast<PendingCall*>(data); });
  g_task_run_in_thread(
      task, +[](GTask*, gpointer, gpointer data, GCancellable*) {
        auto* call = static_cast<PendingCall*>(data);
        call->answer = route(call->session.root, call->session.script, call->path, call->body);
      });
  g_object_unref(task);
}

// The user's languages as language tags ("de_CH.UTF-8" -> "de-CH"). WebKit would otherwise take
// the C locale's "C" for navigator.language, which Intl refuses, so that the page's script fails
// to start; without a language of its own the page gets "en-US".
std::vector<std::string> preferredLanguages() {
  std::vector<std::string> tags;
  for (const gchar* const* name = g_get_language_names(); name && *name; ++name) {
    std::string tag(*name);
    tag = tag.substr(0, tag.find_first_of(".@"));
    if (tag.empty() || tag == "C" || tag == "POSIX") continue;
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  if (tags.empty()) tags.emplace_back("en-US");
  return tags;
}

class WebKitGtkBackend final : public Backend {
 public:
  int run(const Window& window, bool debug) override {
    const WindowSettings& settings = window.settings;
    Session session{settings.page.parent_path(), window.script, 0, readProbe()};

    GtkWidget* frame = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(frame), settings.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(frame), settings.width, settings.height);
    GdkGeometry hints{};
    hints.min_width = settings.min_width;
    hints.min_height = settings.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(frame), nullptr, &hints, GDK_HINT_MIN_SIZE);
    if (settings.fullscreen) gtk_window_fullscreen(GTK_WINDOW(frame));

    GRef<WebKitWebContext> context(webkit_web_context_new());
    const std::vector<std::string> languages = preferredLanguages();
    std::vector<const gchar*> language_list;
    for (const auto& tag : languages) language_list.push_back(tag.c_str());
    language_list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context.get(), language_list.data());
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    // Secure, so that the page is a secure context; CORS-enabled, so that fetch() may use it.
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    webkit_web_context_register_uri_scheme(
        context.get(), kScheme,
        +[](WebKitURISchemeRequest* request, gpointer data) {
          answer(*static_cast<Session*>(data), request);
        },
        &session, nullptr);

    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), nullptr));
    // Debug on: Inspect Element in the context menu; the inspector opens only when asked for.
    WebKitSettings* view_settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    webkit_settings_set_enable_developer_extras(view_settings, debug);
    // With the debug lines, the page's console messages too (on standard output).
    webkit_settings_set_enable_write_console_messages_to_stdout(
        view_settings, spdlog::should_log(spdlog::level::debug));

    // The window shows only the page: a navigation anywhere else is not followed.
    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer) -> gboolean {
                       if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                           type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                         return FALSE;
                       }
                       WebKitNavigationAction* action =
                           webkit_navigation_policy_decision_get_navigation_action(
                               WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                       const std::string_view uri =
                           webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                       if (uri.starts_with(std::string(kOrigin) + "/") &&
                           type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
                         return FALSE;
                       }
                       spdlog::debug("navigation refused: {}", uri);
                       webkit_policy_decision_ignore(decision);
                       return TRUE;
                     }),
                     nullptr);
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView* web_view, WebKitLoadEvent event, Session* self) {
                       if (event != WEBKIT_LOAD_FINISHED) return;
                       spdlog::debug("page loaded: {}", webkit_web_view_get_uri(web_view));
                       if (!self->probe.empty()) runProbe(web_view, std::exchange(self->probe, {}));
                     }),
                     &session);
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
    // The page's window.close() closes the window, as the user would.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), frame);
    gtk_container_add(GTK_CONTAINER(frame), view);
    g_signal_connect(frame, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    const std::string uri = std::string(kOrigin) + "/" + settings.page.filename().string();
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
    gtk_widget_show_all(frame);
    gtk_main();
    // The calls still running use the session; they end before it does.
    while (session.calls_in_flight > 0) g_main_context_iteration(nullptr, TRUE);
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
