/*
 * Runs the host's single window on GTK and WebKitGTK, and passes what happens in it to a
 * PlatformClient. create() opens the display, create_main_window() builds the web context, page
 * scripts, view and window in that order, and run_main_loop() then delivers requests, bridge
 * messages and navigations to the client until something quits the loop. Callbacks carry a bare
 * pointer to this object, so destroy_main_window() cancels and disconnects them before it lets go
 * of the widgets. Work from other threads enters through post_to_main_loop().
 */
#include "GtkPlatform.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <glib-unix.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <thread>
#include <unistd.h>
#include <utility>

// POSIX leaves this declaration to the program; relaunch() hands it to the new process.
extern char** environ;

namespace Cbt::Gtk {

namespace {

    // How long an ending host waits for its web and network processes, which commit local storage
    // as they exit, before a restarted host opens the same profile.
    constexpr auto child_exit_bound = std::chrono::seconds(5);
    void run_posted_task(gpointer data)
    {
        (*static_cast<std::function<void()>*>(data))();
    }

    // GLib calls this when the idle source goes, so the task is freed even if the source is
    // removed without having run.
    void delete_posted_task(gpointer data)
    {
        delete static_cast<std::function<void()>*>(data);
    }

    // Frees the vector behind a GBytes once its last reader is done with it.
    void delete_vector(gpointer data)
    {
        delete static_cast<std::vector<std::uint8_t>*>(data);
    }

    // Looks for direct children by their parent number in /proc. Children that have ended but are
    // not yet reaped (Z, X) do not count, or the wait would run to its bound for nothing. Without
    // a readable /proc the answer is false, so the caller does not wait.
    bool has_live_child_processes()
    {
        pid_t const self = getpid();
        DIR* proc = opendir("/proc");
        if (!proc)
            return false;
        bool found = false;
        while (auto* item = readdir(proc)) {
            // Only entries that start with a digit are processes.
            if (item->d_name[0] < '0' || item->d_name[0] > '9')
                continue;
            std::ifstream stat(std::string("/proc/") + item->d_name + "/stat");
            std::string line;
            // A process may end between the listing and this read, so a file that gives no line is
            // passed over.
            if (!std::getline(stat, line))
                continue;
            // "pid (name) state ppid ...": the name may hold spaces, so read after the last ')'.
            auto const close = line.rfind(')');
            if (close == std::string::npos || close + 4 > line.size())
                continue;
            char state = 0;
            int parent = 0;
            // For "812 (Web Content) S 640 1" the text read is " S 640 1", giving state S and
            // parent 640.
            if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == self && state != 'Z' && state != 'X') {
                found = true;
                break;
            }
        }
        closedir(proc);
        return found;
    }

}

// Does what can fail before the object exists, so the constructor has no error to report.
Result<std::unique_ptr<GtkPlatform>> GtkPlatform::create(int argc, char** argv)
{
    // The toolkit gets no arguments: the host interprets none.
    if (!gtk_init_check(nullptr, nullptr))
        return Error::unavailable("the display could not be opened");
    std::error_code error;
    // Read at the start, because Linux changes this link's text once the running file is replaced
    // or deleted. relaunch() needs the path the host was started from, where an update puts the
    // new executable.
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return Error::unavailable("the host's own executable could not be found");
    std::vector<std::string> arguments(argv, argv + argc);
    return std::unique_ptr<GtkPlatform>(new GtkPlatform(std::move(executable), std::move(arguments)));
}

GtkPlatform::GtkPlatform(std::filesystem::path executable, std::vector<std::string> arguments)
    : m_executable(std::move(executable))
    , m_arguments(std::move(arguments))
    , m_product_name(app_identity().product_name)
    , m_main_loop(g_main_loop_new(nullptr, FALSE))
{
#ifdef CBT_ENABLE_AUTOMATION
    // WebKit's WebDriver starts the program with the address of its inspector server set.
    m_automation = g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
#endif
}

GtkPlatform::~GtkPlatform()
{
    destroy_main_window();
}

// The order is fixed: the view is constructed with the context and the content manager, and the
// window takes the view. The client is kept by address and must outlive its use here; it is set
// first because the handlers reach it. After an error, the parts already made stay until
// destroy_main_window().
Result<void> GtkPlatform::create_main_window(WindowSettings const& window_settings, AppIdentity const& identity, PageScripts const& scripts, PlatformClient& client)
{
    m_client = &client;
    m_window_label = std::string(window_settings.label);
    create_web_context(window_settings, identity);
    TRY(add_page_scripts(scripts));
    TRY(create_web_view(window_settings));
    TRY(create_window(window_settings));
    return {};
}

// The swapped form passes this object as the handler's first argument and the emitting instance as
// its last, which is why the lambdas list their parameters in that order. Keeping the connection
// lets destroy_main_window() cut it before either side goes.
void GtkPlatform::connect(gpointer instance, char const* signal, GCallback callback)
{
    m_connections.emplace_back(instance, g_signal_connect_swapped(instance, signal, callback, this));
}

void GtkPlatform::create_web_context(WindowSettings const& window_settings, AppIdentity const& identity)
{
    // The profile lives under the user's data folder, named by the identifier, so local storage
    // survives restarts and updates.
    std::filesystem::path const profile = std::filesystem::path(g_get_user_data_dir()) / std::string(identity.identifier);
    std::string const data_directory = profile.string();
    std::string const cache_directory = (profile / "cache").string();
    // A private window uses a data manager that keeps nothing on disk, so the two folders named
    // above go unused for it.
    bool const ephemeral = window_settings.profile == Profile::Private;
    m_data_manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(ephemeral
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", data_directory.c_str(), "base-cache-directory", cache_directory.c_str(), nullptr));
    m_context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(m_data_manager.get()));

    // The copy gives the C call a text that ends in NUL, which a string_view does not promise;
    // WebKit is done with it when the call returns.
    webkit_web_context_register_uri_scheme(m_context.get(), std::string(app_scheme).c_str(), serve_scheme_request, this, nullptr);
    // CORS-enabled so the page's module scripts (fetched in CORS mode) load from it. Not marked
    // secure: like a plain-http origin, the page may then reach exam servers on plain http
    // without mixed-content blocking.
    auto* security = webkit_web_context_get_security_manager(m_context.get());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(app_scheme).c_str());

#ifdef CBT_ENABLE_AUTOMATION
    webkit_web_context_set_automation_allowed(m_context.get(), TRUE);
    connect(m_context.get(), "automation-started",
        G_CALLBACK(+[](GtkPlatform* self, WebKitAutomationSession* session, WebKitWebContext*) {
            self->on_automation_started(session);
        }));
#endif
}

// Fills the content manager that create_web_view() hands to the view, so it has to run first.
Result<void> GtkPlatform::add_page_scripts(PageScripts const& scripts)
{
    m_content_manager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(m_content_manager.get(), scripts.bridge_handler_name.c_str(), nullptr))
        return Error::unavailable("the bridge's message handler could not be registered");
    // The part after "::" is the signal's detail: the callback fires for messages to this one
    // handler.
    std::string const signal = "script-message-with-reply-received::" + scripts.bridge_handler_name;
    connect(m_content_manager.get(), signal.c_str(),
        G_CALLBACK(+[](GtkPlatform* self, JSCValue* value, WebKitScriptMessageReply* reply, WebKitUserContentManager*) -> gboolean {
            return self->on_script_message(value, reply);
        }));

    // The scripts go into the app's own pages only, in the top frame, before the page's scripts.
    std::string const app_pages = std::string(app_origin) + "/*";
    // WebKit reads the list up to the closing null pointer.
    char const* const allowed_pages[] = { app_pages.c_str(), nullptr };
    for (auto const* source : { &scripts.bridge_script, &scripts.link_script }) {
        UserScriptPtr script(webkit_user_script_new(source->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed_pages, nullptr));
        webkit_user_content_manager_add_script(m_content_manager.get(), script.get());
    }
#ifdef CBT_ENABLE_AUTOMATION
    // Window tests shorten the page's long waits (the hand-in's retry schedule) rather than sleep
    // through them: the page reads window.__CBT_TEST_SETTINGS__, which only this build defines, from
    // a JSON object in its environment. A student's host never defines it.
    if (char const* settings = g_getenv("CBT_TEST_PAGE_SETTINGS"); settings && *settings) {
        // With exceptions switched off, bad JSON comes back as a discarded value, which the next
        // line turns into an error.
        auto const parsed = nlohmann::json::parse(settings, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object())
            return Error::invalid_input("CBT_TEST_PAGE_SETTINGS is not a JSON object");
        // JSON text is a script expression; ASCII-only output keeps every character escaped.
        std::string const source = "Object.defineProperty(window, \"__CBT_TEST_SETTINGS__\", { value: Object.freeze("
            + parsed.dump(-1, ' ', true) + ") });";
        UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed_pages, nullptr));
        webkit_user_content_manager_add_script(m_content_manager.get(), script.get());
    }
#endif
    return {};
}

Result<void> GtkPlatform::create_web_view(WindowSettings const& window_settings)
{
    m_settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_enable_javascript(m_settings.get(), window_settings.scripting == Scripting::On);
    webkit_settings_set_enable_developer_extras(m_settings.get(), window_settings.developer_tools == DeveloperTools::On);
    webkit_settings_set_javascript_can_open_windows_automatically(m_settings.get(), FALSE);
    if (window_settings.gpu_compositing == GpuCompositing::Off)
        webkit_settings_set_hardware_acceleration_policy(m_settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
#ifdef CBT_ENABLE_AUTOMATION
    webkit_settings_set_enable_write_console_messages_to_stdout(m_settings.get(), TRUE);
#endif

    // The web context and the automation flag can be set only while the view is being constructed,
    // so the view is made through its properties.
    auto* view = g_object_new(WEBKIT_TYPE_WEB_VIEW,
        "web-context", m_context.get(),
        "user-content-manager", m_content_manager.get(),
        "settings", m_settings.get(),
        "is-controlled-by-automation", m_automation ? TRUE : FALSE,
        nullptr);
    if (!view)
        return Error::unavailable("the web view could not be created");
    // A new widget's reference is floating; sinking it makes this object an owner beside the
    // window's container. The view therefore outlives the destroyed window until m_view is reset.
    m_view = GObjectPtr<WebKitWebView>::ref(WEBKIT_WEB_VIEW(view));

    connect(m_view.get(), "decide-policy",
        G_CALLBACK(+[](GtkPlatform* self, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, WebKitWebView*) -> gboolean {
            return self->on_decide_policy(decision, type);
        }));
    // No second window: links for one go through the opener, everything else is dropped.
    connect(m_view.get(), "create", G_CALLBACK(+[](GtkPlatform*, WebKitNavigationAction*, WebKitWebView*) -> GtkWidget* { return nullptr; }));
    if (window_settings.developer_tools == DeveloperTools::Off) {
        // The inspector is otherwise reachable from the context menu.
        connect(m_view.get(), "context-menu",
            G_CALLBACK(+[](GtkPlatform*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, WebKitWebView*) -> gboolean { return TRUE; }));
    }
    if (window_settings.zoom_keys == ZoomKeys::Off) {
        // TRUE ends the event here, so Ctrl with the wheel does not zoom. Plain scrolling gives
        // FALSE and reaches the page.
        connect(m_view.get(), "scroll-event",
            G_CALLBACK(+[](GtkPlatform*, GdkEventScroll* event, WebKitWebView*) -> gboolean { return (event->state & GDK_CONTROL_MASK) != 0; }));
    }
    // The window is full screen from the start and stays so: the page's element full screen
    // happens inside it and never changes the window.
    connect(m_view.get(), "enter-fullscreen", G_CALLBACK(+[](GtkPlatform*, WebKitWebView*) -> gboolean { return TRUE; }));
    connect(m_view.get(), "leave-fullscreen", G_CALLBACK(+[](GtkPlatform*, WebKitWebView*) -> gboolean { return TRUE; }));
    connect(m_view.get(), "web-process-terminated",
        G_CALLBACK(+[](GtkPlatform* self, WebKitWebProcessTerminationReason reason, WebKitWebView*) {
            self->on_web_process_terminated(reason);
        }));
    // With the view no longer a drop target, files dropped on it are not opened by WebKit.
    if (window_settings.file_drops == FileDrops::TakenByHost)
        gtk_drag_dest_unset(GTK_WIDGET(m_view.get()));
    return {};
}

Result<void> GtkPlatform::create_window(WindowSettings const& window_settings)
{
    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window)
        return Error::unavailable("the window could not be created");
    m_window = GObjectPtr<GtkWidget>::ref(window);
    gtk_widget_set_name(window, m_window_label.c_str());
    gtk_window_set_title(GTK_WINDOW(window), std::string(window_settings.title).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), window_settings.width, window_settings.height);
    // A window manager refuses to make a window of fixed size full screen, and a full-screen
    // window has no frame to resize by anyway. So a fixed window is fixed only while it is not full
    // screen, and it is full screen from the start.
    bool const fixed_size = window_settings.resizable == Resizable::No;
    // A fixed window that starts full screen is resizable at first; the handler below makes it
    // fixed when it leaves full screen and resizable again when it returns.
    gtk_window_set_resizable(GTK_WINDOW(window), !fixed_size || window_settings.full_screen);
    if (fixed_size) {
        connect(window, "window-state-event",
            G_CALLBACK(+[](GtkPlatform*, GdkEventWindowState* event, GtkWidget* widget) -> gboolean {
                // State events also report changes such as focus or maximizing; those leave the
                // setting alone.
                if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)
                    gtk_window_set_resizable(GTK_WINDOW(widget), (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
                return FALSE;
            }));
    }
    gtk_window_set_decorated(GTK_WINDOW(window), window_settings.decorations == Decorations::On);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(m_view.get()));
    // Closing the window (its button, the close key) and the system asking the program to end are
    // both the application's to answer.
    connect(window, "delete-event",
        G_CALLBACK(+[](GtkPlatform* self, GdkEvent*, GtkWidget*) -> gboolean {
            // The client decides what happens next. TRUE stops GTK's own answer, which would
            // destroy the window at once.
            self->m_client->close_requested();
            return TRUE;
        }));
    // Without a window there is nothing left to run for. destroy_main_window() disconnects this
    // first, so an orderly teardown does not come through here.
    connect(window, "destroy", G_CALLBACK(+[](GtkPlatform* self, GtkWidget*) { self->quit_main_loop(); }));
    // GLib runs this callback from the main loop rather than inside the signal handler, so it may
    // call ordinary code. The source stays in place, so a repeated SIGTERM asks again.
    m_sigterm_source = SourceId(g_unix_signal_add(
        SIGTERM,
        [](gpointer self) -> gboolean {
            static_cast<GtkPlatform*>(self)->m_client->close_requested();
            return G_SOURCE_CONTINUE;
        },
        this));
    if (window_settings.maximized)
        gtk_window_maximize(GTK_WINDOW(window));
    // Asked for before the window is shown, so that it opens in this state.
    if (window_settings.full_screen)
        gtk_window_fullscreen(GTK_WINDOW(window));
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    // Gives the page the keyboard without a click first.
    gtk_widget_grab_focus(GTK_WIDGET(m_view.get()));
    return {};
}

// Does nothing before the view is made or after it is destroyed, so late calls are harmless.
void GtkPlatform::load(std::string_view url)
{
    if (m_view)
        webkit_web_view_load_uri(m_view.get(), std::string(url).c_str());
}

void GtkPlatform::reload()
{
    if (m_view)
        webkit_web_view_reload(m_view.get());
}

void GtkPlatform::run_main_loop()
{
    g_main_loop_run(m_main_loop.get());
}

// Ends a loop that is running; GLib does not remember a quit made before the loop starts.
void GtkPlatform::quit_main_loop()
{
    g_main_loop_quit(m_main_loop.get());
}

// Runs the page's closing script and quits when it has finished or when the bound has passed,
// whichever comes first. Both ways lead to page_finished(). The cancellable doubles as the mark
// that a close has begun, so a second call changes nothing.
void GtkPlatform::quit_after_page_finishes(PageClose const& close)
{
    if (m_close_cancellable)
        return; // already closing
    if (!m_view) {
        quit_main_loop();
        return;
    }
    m_close_cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    // GLib takes the count as milliseconds.
    m_close_timer = SourceId(g_timeout_add(
        static_cast<guint>(close.bound.count()),
        [](gpointer self) -> gboolean {
            auto* platform = static_cast<GtkPlatform*>(self);
            // This source ends through its return value, so its id is dropped before
            // page_finished() resets the timer and would try to remove it.
            platform->m_close_timer.forget();
            platform->page_finished();
            return G_SOURCE_REMOVE;
        },
        this));
    std::string const script(close.script);
    // The script is run as the body of an async function, so it may await, and the callback comes
    // once its promise has settled.
    webkit_web_view_call_async_javascript_function(
        m_view.get(), script.c_str(), -1, nullptr, nullptr, nullptr,
        m_close_cancellable.get(),
        [](GObject* view, GAsyncResult* result, gpointer self) {
            // The result has to be collected even though its value is not used. A script that
            // throws ends the close just like one that succeeds, so a broken page does not hold
            // the host until the bound.
            GError* raw_error = nullptr;
            if (auto* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw_error))
                g_object_unref(value);
            GErrorPtr error(raw_error);
            // A cancelled call means the bound already ended the close and the host may be gone.
            if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
                return;
            static_cast<GtkPlatform*>(self)->page_finished();
        },
        this);
}

// When the timer got here first, cancelling makes the pending script call return without touching
// this object. When the script did, the call is already over and cancelling has no effect.
void GtkPlatform::page_finished()
{
    m_close_timer.reset();
    if (m_close_cancellable)
        g_cancellable_cancel(m_close_cancellable.get());
    quit_main_loop();
}

// May be called from any thread, since GLib locks the queue. The task moves to the heap, runs once
// and is then freed by delete_posted_task(). The default priority ranks it with ordinary events,
// ahead of idle work.
void GtkPlatform::post_to_main_loop(std::function<void()> task)
{
    // Always queued, even from the main thread itself, so a task never runs inside its caller.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            run_posted_task(data);
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)), delete_posted_task);
}

void GtkPlatform::serve_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto* self = static_cast<GtkPlatform*>(data);
    char const* uri = webkit_uri_scheme_request_get_uri(request);
    // Whatever the client's error was, the page sees a 404 with an empty body; the error's text is
    // not passed on.
    auto served = self->m_client ? self->m_client->serve_app_request(uri ? uri : "") : Result<ServedAsset>(Error::not_found("not found"));

    GBytesPtr body;
    char const* content_type = "text/plain";
    int status = 200;
    if (served.is_error()) {
        body = GBytesPtr(g_bytes_new_static("", 0));
        status = 404;
    } else {
        // The GBytes points into this vector instead of copying it, so the vector lives on the
        // heap and is deleted with the last reference to the bytes.
        auto* bytes = new std::vector<std::uint8_t>(std::move(served.value().bytes));
        body = GBytesPtr(g_bytes_new_with_free_func(bytes->data(), bytes->size(), delete_vector, bytes));
        // Read below as a C string, so the client's type has to end in NUL; it is copied while
        // `served` is still alive.
        content_type = served.value().content_type.data();
    }
    GObjectPtr<GInputStream> stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body.get()));
    GObjectPtr<WebKitURISchemeResponse> response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body.get()))));
    std::string const type(content_type);
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // Without headers of its own, a custom-scheme response shows the page's fetch() no type.
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", type.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
    webkit_uri_scheme_response_set_status(response.get(), status, status == 404 ? "Not Found" : nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Passes a page's message to the client together with a responder that may answer after this
// handler has returned. TRUE tells WebKit that the reply is taken care of.
gboolean GtkPlatform::on_script_message(JSCValue* value, WebKitScriptMessageReply* reply)
{
    if (!m_client || !jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(reply, "the message is not a text");
        return TRUE;
    }
    GCharsPtr text(jsc_value_to_string(value));
    char const* page_uri = webkit_web_view_get_uri(m_view.get());
    // The address is the one the view shows when the message arrives, so a later navigation does
    // not change who is named as the sender.
    BridgeSender sender { m_window_label, page_uri ? page_uri : "" };

    // A reference of its own keeps the reply usable after this handler returns. The owner is
    // move-only, so it sits in a shared_ptr to let the lambda be copied.
    auto held_reply = std::make_shared<ScriptMessageReplyPtr>(webkit_script_message_reply_ref(reply));
    // Kept alive for the same reason: the answer's string has to be created in a script context,
    // and by then `value` may be gone.
    auto context = std::make_shared<GObjectPtr<JSCContext>>(GObjectPtr<JSCContext>::adopt(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))));
    Responder responder([held_reply, context](Result<std::string> result) {
        if (result.is_error()) {
            webkit_script_message_reply_return_error_message(held_reply->get(), result.error().message.c_str());
            return;
        }
        GObjectPtr<JSCValue> answer = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context->get(), result.value().c_str()));
        webkit_script_message_reply_return_value(held_reply->get(), answer.get());
    });
    m_client->handle_bridge_message(sender, text.get(), std::move(responder));
    return TRUE;
}

gboolean GtkPlatform::on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    // Decisions about a response carry no navigation action, so the cast below would not fit them.
    // FALSE leaves them to WebKit's default.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE || !m_client)
        return FALSE;
    auto* navigation = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    auto* request = webkit_navigation_action_get_request(navigation);
    char const* uri = webkit_uri_request_get_uri(request);
    auto const kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationKind::NewWindow : NavigationKind::SameView;
    if (m_client->decide_navigation(uri ? uri : "", kind) == NavigationDecision::Allow)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    // The decision was made above; TRUE keeps WebKit from applying its default as well.
    return TRUE;
}

void GtkPlatform::on_web_process_terminated(WebKitWebProcessTerminationReason reason)
{
    // An end that the host itself asked for is not news; a crash or an exceeded memory limit is
    // passed on with the page's address.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !m_client)
        return;
    char const* uri = m_view ? webkit_web_view_get_uri(m_view.get()) : nullptr;
    m_client->page_process_ended(uri ? uri : "");
}

void GtkPlatform::on_automation_started(WebKitAutomationSession* session)
{
    auto* info = webkit_application_info_new();
    webkit_application_info_set_name(info, m_product_name.c_str());
    unsigned major = 0, minor = 0, patch = 0;
    std::string const version(app_identity().version);
    // "1.4.2" gives 1, 4 and 2; parts that are missing or not numeric stay 0.
    std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch);
    webkit_application_info_set_version(info, major, minor, patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session drives the one main window; it never gets another.
    m_automation_session = GObjectPtr<WebKitAutomationSession>::ref(session);
    // Answering with the existing view makes WebDriver drive the window already on screen.
    connect(session, "create-web-view",
        G_CALLBACK(+[](GtkPlatform* self, WebKitAutomationSession*) -> WebKitWebView* { return self->m_view.get(); }));
}

// The answer comes later, from the main loop. Its callback moves to the heap and passes through C
// as a plain pointer; the unique_ptr takes it back, so it is freed on success and on failure
// alike. Nothing here uses this object, so it may be gone by then.
void GtkPlatform::open_external_url(std::string const& url, std::function<void(Result<void>)> done)
{
    g_app_info_launch_default_for_uri_async(
        url.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(Result<void>)>> done(static_cast<std::function<void(Result<void>)>*>(data));
            GError* raw_error = nullptr;
            if (g_app_info_launch_default_for_uri_finish(result, &raw_error)) {
                (*done)({});
                return;
            }
            GErrorPtr error(raw_error);
            (*done)(Error::unavailable(std::string("the address could not be opened: ") + (error ? error->message : "unknown error")));
        },
        new std::function<void(Result<void>)>(std::move(done)));
}

// Answers `done` with a folder, with no value when the student cancels, or with an error when
// there is no window. Once the dialog is up this returns, and the answer arrives from the main
// loop.
void GtkPlatform::choose_folder(std::string const& title, std::function<void(Result<std::optional<std::filesystem::path>>)> done)
{
    using Done = std::function<void(Result<std::optional<std::filesystem::path>>)>;
#ifdef CBT_ENABLE_AUTOMATION
    // WebDriver cannot reach a toolkit dialog: the window tests name the folder the student would pick.
    if (char const* folder = std::getenv("CBT_TEST_ANSWER_FOLDER"); folder && *folder) {
        done(std::optional<std::filesystem::path>(folder));
        return;
    }
#endif
    if (!m_window) {
        done(Error::unavailable("there is no window to ask over"));
        return;
    }
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), GTK_WINDOW(m_window.get()), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
        "_Cancel", GTK_RESPONSE_CANCEL, "_Save here", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    // The dialog owns the callback until it answers; destroying it answers "cancelled" first.
    g_signal_connect_data(
        dialog, "response",
        G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
            auto& done = *static_cast<Done*>(data);
            // Empty once an answer has been given, so a further response is ignored.
            if (!done)
                return;
            std::optional<std::filesystem::path> chosen;
            if (response == GTK_RESPONSE_ACCEPT) {
                if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                    chosen = std::filesystem::path(name);
                    g_free(name);
                }
            }
            // The callback is taken out before the dialog is destroyed. Destroying it runs the
            // cleanup below, which would otherwise answer "cancelled" first and delete the
            // callback while it is still needed.
            auto answer = std::exchange(done, nullptr);
            gtk_widget_destroy(GTK_WIDGET(dialog));
            answer(chosen);
        }),
        new Done(std::move(done)),
        [](gpointer data, GClosure*) {
            auto* done = static_cast<Done*>(data);
            // Still set only if the dialog went without a response, for example along with its
            // parent window; the caller then gets an answer too.
            if (*done)
                (*done)(std::optional<std::filesystem::path>());
            delete done;
        },
        GConnectFlags(0));
    gtk_widget_show_all(dialog);
}

void GtkPlatform::send_channel_message(std::uint64_t channel, std::uint64_t sequence, std::string message_json)
{
    if (!m_view)
        return;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    // Script numbers are doubles, so both values arrive exactly up to 2 to the power of 53.
    g_variant_dict_insert(&arguments, "id", "d", static_cast<double>(channel));
    g_variant_dict_insert(&arguments, "sequence", "d", static_cast<double>(sequence));
    g_variant_dict_insert(&arguments, "message", "s", message_json.c_str());
    // The message travels as an argument, never pasted into script text.
    static constexpr char body[] = "window.__CBT_BRIDGE__.__deliver(id, sequence, JSON.parse(message));";
    // Without a callback, nobody learns whether delivery worked. The call takes over the floating
    // arguments, so they are not freed here.
    webkit_web_view_call_async_javascript_function(m_view.get(), body, -1, g_variant_dict_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Takes everything down in the reverse of the order it was built. Each owner is left empty, so the
// destructor can call this again after an earlier call without harm.
void GtkPlatform::destroy_main_window()
{
    m_sigterm_source.reset();
    m_close_timer.reset();
    // A closing script still pending now ends as cancelled, and its callback returns before it
    // would use this object.
    if (m_close_cancellable)
        g_cancellable_cancel(m_close_cancellable.get());
    // Done while the instances still exist, and before the window is destroyed, so its "destroy"
    // signal no longer quits the main loop.
    m_connections.clear();
    m_automation_session.reset();
    if (m_window) {
        gtk_widget_destroy(m_window.get());
        m_window.reset();
    }
    // Noted before the view goes, so that a repeated call, or one where no view was ever made,
    // does not wait.
    bool const had_view = static_cast<bool>(m_view);
    m_view.reset();
    m_settings.reset();
    m_content_manager.reset();
    m_context.reset();
    m_data_manager.reset();
    if (had_view)
        wait_for_web_processes();
}

// Returns as soon as no child is left, or after the bound. The steady clock keeps the bound right
// if the system time is changed meanwhile.
void GtkPlatform::wait_for_web_processes()
{
    auto const deadline = std::chrono::steady_clock::now() + child_exit_bound;
    while (has_live_child_processes() && std::chrono::steady_clock::now() < deadline) {
        // Handles what is pending without blocking, so WebKit's own main-loop work for the
        // shutdown is not held up by this wait.
        while (g_main_context_iteration(nullptr, FALSE)) { }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

HostProcess GtkPlatform::host_process() const
{
    return { m_executable, m_arguments };
}

// The new host starts at once beside this one, so the main window has to be destroyed beforehand
// for the profile to be free.
Result<void> GtkPlatform::relaunch()
{
    // The pointers lead into m_arguments, which must not change before the spawn; the list ends
    // with a null pointer, as posix_spawn() expects.
    std::vector<char*> argv;
    for (auto& argument : m_arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int const status = posix_spawn(&child, m_executable.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn() returns the error number itself, so errno is not consulted.
    if (status != 0)
        return Error::unavailable(std::string("the host could not be started again: ") + std::strerror(status));
    return {};
}

void GtkPlatform::show_fatal_error(std::string_view message)
{
    // The length is given explicitly because a string_view need not end in NUL.
    g_printerr("%s: %.*s\n", m_product_name.c_str(), static_cast<int>(message.size()), message.data());
}

}
