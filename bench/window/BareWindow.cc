// SPDX-License-Identifier: MIT
// The yardstick of the window start-up benchmark: a bare WebKitGTK window of the program's size
// with a trivial page. Prints "loaded: T O" (in ms since the epoch: the page's own load end, and
// its navigation's start) once the page has loaded, then ends.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr const char* kPage = "<!doctype html><title>Bare</title><p>A trivial page.</p>";
constexpr const char* kLoadEnd =
    "const n = performance.getEntriesByType('navigation')[0];"
    "return [performance.timeOrigin + (n && n.loadEventEnd > 0 ? n.loadEventEnd : "
    "performance.now()), performance.timeOrigin];";

void printed(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (value) {
    JSCValue* loaded = jsc_value_object_get_property_at_index(value, 0);
    JSCValue* origin = jsc_value_object_get_property_at_index(value, 1);
    std::printf("loaded: %.1f %.1f\n", jsc_value_to_double(loaded), jsc_value_to_double(origin));
    g_object_unref(loaded);
    g_object_unref(origin);
    g_object_unref(value);
  } else {
    std::printf("failed: %s\n", error ? error->message : "no value");
    if (error) g_error_free(error);
  }
  std::fflush(stdout);
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* frame = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(frame), 1500, 1005);
  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* web_view, WebKitLoadEvent event, gpointer) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     webkit_web_view_call_async_javascript_function(web_view, kLoadEnd, -1, nullptr,
                                                                    nullptr, nullptr, nullptr,
                                                                    printed, nullptr);
                   }),
                   nullptr);
  gtk_container_add(GTK_CONTAINER(frame), view);
  g_signal_connect(frame, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(frame);
  gtk_main();
  return 0;
}
