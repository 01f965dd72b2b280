// The floor of the start-up benchmark: a bare WebKitGTK window showing a one-line page, with
// nothing of the host's own. Allows WebDriver automation so the benchmark can read its paint
// timing the same way as the host's.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

WebKitWebView* view = nullptr;

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer)
{
    auto* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "bare");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer) -> WebKitWebView* { return view; }), nullptr);
}

}

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    // WebKit's WebDriver starts the program with the address of its inspector server set.
    bool const automation = g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;

    auto* context = webkit_web_context_new();
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), nullptr);

    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, nullptr));
    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_window_fullscreen(GTK_WINDOW(window));
    gtk_widget_show_all(window);
    webkit_web_view_load_html(view, "<!doctype html><p>Sign in</p>", "http://bare.invalid/");
    gtk_main();
    g_object_unref(context);
    return 0;
}
