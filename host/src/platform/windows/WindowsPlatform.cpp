/*
 * Hosts a web page in one Win32 window through WebView2 and hands its events to a PlatformClient.
 * create prepares COM, the loader library and a message-only window; create_main_window then shows
 * the visible window and starts an asynchronous chain through environment_created,
 * controller_created and set_up_view. That chain is driven by window messages, so run_main_loop
 * has to run before a page can appear. Requests, messages and navigations flow from the view to
 * the client, while bridge replies return through the mutex-guarded task queue, which brings work
 * from other threads to the window's thread.
 */
#include "WindowsPlatform.h"

#include "../../lib/windows/WideText.h"
#include "EnvironmentOptions.h"
#include "WindowsScripts.h"

#include <nlohmann/json.hpp>

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <cstdio>

namespace Cbt::Windows {

namespace {

    // WM_APP opens the range of message numbers reserved for an application's own use, so this
    // cannot collide with a system message.
    constexpr UINT posted_task_message = WM_APP + 1;
    constexpr UINT_PTR close_timer_id = 1;
    constexpr wchar_t window_class[] = L"velbo.tervanmirel.cbt.window";
    // Both window classes share window_procedure; handle_window_message tells the two windows
    // apart by handle, not by class.
    constexpr wchar_t tasks_window_class[] = L"velbo.tervanmirel.cbt.tasks";

    // Pads to eight hex digits, so E_FAIL reads 0x80004005. The unsigned cast matches the format,
    // and the ten characters with their terminator fit the buffer of 16.
    std::string hresult_text(HRESULT result)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
        return text;
    }

    // Returns an empty path when the lookup fails.
    std::filesystem::path local_app_data()
    {
        PWSTR folder = nullptr;
        std::filesystem::path path;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder)))
            path = folder;
        // The shell's string is the caller's to free whether or not the call succeeded, and
        // CoTaskMemFree accepts null. The path already holds its own copy.
        CoTaskMemFree(folder);
        return path;
    }

    // Wraps a page script so it runs only in the app's own top-level pages, as the Linux host's
    // user scripts do (WebView2 adds a script to every document of the view).
    std::string app_pages_only(std::string const& script)
    {
        // The braces give each script its own block for let and const. The newline before the
        // closing brace keeps a script that ends in a line comment from swallowing it.
        return "if (window === window.top && location.protocol === '" + std::string(app_scheme) + ":' && location.host === '"
            + std::string(app_host) + "') {\n" + script + "\n}\n";
    }

}

// Writes and flushes the line to stderr before the message box, because MessageBoxW blocks until
// someone dismisses it.
void show_fatal_message(std::string_view product_name, std::string_view message)
{
    std::string const line = std::string(product_name) + ": " + std::string(message) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // With no buffer the call returns the size needed, terminator included, so any set variable
    // counts, even CBT_NO_DIALOG=0, and an unset one gives 0.
    if (GetEnvironmentVariableW(L"CBT_NO_DIALOG", nullptr, 0) > 0)
        return;
    MessageBoxW(nullptr, wide_text(message).c_str(), wide_text(product_name).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// Finds the loader library, its two entry points and an installed runtime, in that order, with a
// separate error text for each step so the user knows what to install. On success the module stays
// loaded, and ~WindowsPlatform frees it.
Result<WebViewLoader> load_webview(std::filesystem::path const& executable_folder)
{
    std::string const missing_runtime = "The Microsoft Edge WebView2 Runtime is not installed on this computer. "
                                        "TAV CBT shows its pages with it: install the WebView2 Runtime, then start TAV CBT again.";
    WebViewLoader loader;
    auto const path = executable_folder / L"WebView2Loader.dll";
    // With this flag the library's own dependencies are looked up from its folder rather than the
    // program's. It needs an absolute path, which the executable's folder provides.
    loader.module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!loader.module)
        return Error::unavailable("WebView2Loader.dll is missing beside the program; install TAV CBT again.");
    // Going through void* avoids compiler warnings about casting between unrelated function types.
    loader.available_version = reinterpret_cast<WebViewLoader::VersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(loader.module, "GetAvailableCoreWebView2BrowserVersionString")));
    loader.create_environment = reinterpret_cast<WebViewLoader::CreateFunction>(
        reinterpret_cast<void*>(GetProcAddress(loader.module, "CreateCoreWebView2EnvironmentWithOptions")));
    if (!loader.available_version || !loader.create_environment)
        return Error::unavailable("WebView2Loader.dll beside the program is damaged; install TAV CBT again.");
    CoTaskText version;
    // A null folder asks about the runtime installed on the computer, the same one
    // create_main_window starts by also passing null. A failure and an empty version both count as
    // not installed.
    HRESULT const found = loader.available_version(nullptr, version.put());
    if (FAILED(found) || !version.text || !*version.text)
        return Error::unavailable(missing_runtime);
    return loader;
}

// Builds everything that does not depend on a visible window. The thread that calls this becomes
// the one that owns the windows and has to run the message loop.
Result<std::unique_ptr<WindowsPlatform>> WindowsPlatform::create(HINSTANCE instance, std::vector<std::string> arguments)
{
    // WebView2 and the folder dialog need a single-threaded apartment. S_FALSE, meaning COM was
    // already started in this mode, passes as success too; the destructor's CoUninitialize
    // balances this call.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return Error::unavailable("the system's component services could not be started");
    std::wstring executable(MAX_PATH, L'\0');
    for (;;) {
        DWORD const length = GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
        if (length == 0)
            return Error::unavailable("the host's own executable could not be found");
        // A path that does not fit is cut off and the full buffer size is returned, so only a
        // smaller length is complete. With 260 characters a path of 259 fits; a longer one returns
        // 260 and is tried again with 520.
        if (length < executable.size()) {
            executable.resize(length);
            break;
        }
        executable.resize(executable.size() * 2);
    }
    // From here an early return destroys the platform, and its destructor undoes whatever has been
    // set up so far.
    std::unique_ptr<WindowsPlatform> platform(new WindowsPlatform(instance, executable, std::move(arguments)));
    platform->m_loader = TRY(load_webview(platform->m_executable.parent_path()));

    WNDCLASSEXW tasks {};
    tasks.cbSize = sizeof tasks;
    tasks.lpfnWndProc = window_procedure;
    tasks.hInstance = instance;
    tasks.lpszClassName = tasks_window_class;
    // The result is not checked here: without the class, creating the window below fails and
    // reports the error.
    RegisterClassExW(&tasks);
    // A message-only window receives the tasks posted from other threads.
    platform->m_tasks_window = CreateWindowExW(0, tasks_window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, platform.get());
    if (!platform->m_tasks_window)
        return Error::unavailable("the host's message window could not be created");
    return platform;
}

WindowsPlatform::WindowsPlatform(HINSTANCE instance, std::filesystem::path executable, std::vector<std::string> arguments)
    : m_instance(instance)
    , m_executable(std::move(executable))
    , m_arguments(std::move(arguments))
    , m_product_name(app_identity().product_name)
{
}

// The order matters. The COM pointers are released by hand because members are destroyed only
// after this body, which would be after CoUninitialize. The loader library is unloaded once the
// view, controller and environment have been let go.
WindowsPlatform::~WindowsPlatform()
{
    destroy_main_window();
    if (m_tasks_window)
        DestroyWindow(m_tasks_window);
    m_environment.reset();
    if (m_loader.module)
        FreeLibrary(m_loader.module);
    CoUninitialize();
}

// Connects a window to its object. CreateWindowExW passes the platform pointer in lpCreateParams,
// and WM_NCCREATE stores it in the window. Messages that arrive before that, or after
// destroy_main_window clears the pointer, find null and get the default handling.
LRESULT CALLBACK WindowsPlatform::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto const* create = reinterpret_cast<CREATESTRUCTW const*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<WindowsPlatform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wparam, lparam);
    return self->handle_window_message(window, message, wparam, lparam);
}

LRESULT WindowsPlatform::handle_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // While the message-only window is still being created m_tasks_window is null, so its first
    // messages pass through the switch below instead.
    if (window == m_tasks_window) {
        if (message == posted_task_message) {
            run_posted_tasks();
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
    switch (message) {
    case WM_SIZE:
        fit_view_to_window();
        return 0;
    case WM_DPICHANGED: {
        // Windows suggests a rectangle that keeps the window's apparent size at the new scale.
        // Moving the window there brings a WM_SIZE if the size changes, which refits the view.
        auto const* suggested = reinterpret_cast<RECT const*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
        // Closing the window and the system asking the program to end are both the
        // application's to answer; the window goes only when it says so.
        if (m_client)
            m_client->close_requested();
        // Returning here without DefWindowProcW is what keeps WM_CLOSE from destroying the window.
        return message == WM_QUERYENDSESSION ? TRUE : 0;
    case WM_TIMER:
        if (wparam == close_timer_id) {
            // The page used up its time to finish, so closing goes on without it.
            page_finished();
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Success means only that the web view has begun to start. Later failures have no caller to return
// to and go through fail instead. The client is kept as a plain pointer, so it has to outlive the
// window or the call to destroy_main_window.
Result<void> WindowsPlatform::create_main_window(WindowSettings const& settings, AppIdentity const& identity, PageScripts const& scripts, PlatformClient& client)
{
    m_client = &client;
    m_window_label = std::string(settings.label);
    m_developer_tools = settings.developer_tools == DeveloperTools::On;
    m_zoom_keys = settings.zoom_keys == ZoomKeys::On;
    // Each script gets its own origin check and block; joined in one string, they run in this
    // order.
    std::string const script = app_pages_only(std::string(windows_transport_script)) + app_pages_only(scripts.bridge_script) + app_pages_only(scripts.link_script);
    m_page_script = wide_text(script);

    WNDCLASSEXW type {};
    type.cbSize = sizeof type;
    type.lpfnWndProc = window_procedure;
    type.hInstance = m_instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The icon group the resource file gives the executable.
    type.hIcon = LoadIconW(m_instance, MAKEINTRESOURCEW(1));
    type.hIconSm = type.hIcon;
    type.lpszClassName = window_class;
    RegisterClassExW(&type);

    // Full screen is a borderless window over the whole monitor; otherwise a frame of the given
    // size, resizable or not as asked.
    DWORD style = settings.full_screen ? WS_POPUP : (settings.decorations == Decorations::On ? WS_OVERLAPPEDWINDOW : WS_POPUP);
    // Only the overlapped style contains these two bits, so a borderless window is unchanged by
    // this.
    if (!settings.full_screen && settings.resizable == Resizable::No)
        style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    // For a framed window CW_USEDEFAULT lets the system choose the position; for a pop-up window
    // the system takes it as 0.
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = settings.width, height = settings.height;
    if (settings.full_screen) {
        MONITORINFO monitor {};
        monitor.cbSize = sizeof monitor;
        // The primary monitor has its top left corner at 0,0. rcMonitor includes the taskbar's
        // area, and its right and bottom edges are exclusive, so a plain difference gives the
        // size: 1920 - 0 is 1920.
        GetMonitorInfoW(MonitorFromPoint({ 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &monitor);
        x = monitor.rcMonitor.left;
        y = monitor.rcMonitor.top;
        width = monitor.rcMonitor.right - monitor.rcMonitor.left;
        height = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
    }
    // The last argument is what window_procedure stores as its object. Until this returns m_window
    // is null, so a WM_SIZE sent during creation does nothing in fit_view_to_window.
    m_window = CreateWindowExW(0, window_class, wide_text(settings.title).c_str(), style, x, y, width, height, nullptr, nullptr, m_instance, this);
    if (!m_window)
        return Error::unavailable("the window could not be created");
    // Full screen wins over maximized, since that window already covers the monitor.
    ShowWindow(m_window, settings.maximized && !settings.full_screen ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    UpdateWindow(m_window);

    // The profile lives under the user's local application data, named by the identifier, so
    // local storage survives restarts and updates.
    auto const profile = local_app_data() / std::string(identity.identifier);
    std::wstring const origin = wide_text(app_origin);
    auto* scheme = new SchemeRegistration(wide_text(app_scheme), { origin });
    auto* options = new EnvironmentOptions(ComPtr<ICoreWebView2CustomSchemeRegistration>::adopt(scheme));
    auto* handler = Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>::make(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [this](HRESULT result, ICoreWebView2Environment* environment) { return environment_created(result, environment); });
    HRESULT const started = m_loader.create_environment(nullptr, profile.c_str(), static_cast<ICoreWebView2EnvironmentOptions*>(options), handler);
    // Releases this function's own references; WebView2 holds its own on the handler until the
    // callback has run.
    handler->Release();
    static_cast<ICoreWebView2EnvironmentOptions*>(options)->Release();
    if (FAILED(started))
        return Error::unavailable("the web view could not be started (" + hresult_text(started) + ")");
    return {};
}

// Second step of the start, called from the message loop. Errors are shown through fail, and S_OK
// is returned because WebView2 has nothing to do about them.
HRESULT WindowsPlatform::environment_created(HRESULT result, ICoreWebView2Environment* environment)
{
    if (FAILED(result) || !environment) {
        fail("the web view could not be started (" + hresult_text(result) + ")");
        return S_OK;
    }
    // The pointer is only lent for the length of the callback, so a reference is kept;
    // on_resource_requested needs the environment later to build its responses.
    m_environment = ComPtr<ICoreWebView2Environment>::share(environment);
    auto* handler = Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>::make(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [this](HRESULT result, ICoreWebView2Controller* controller) { return controller_created(result, controller); });
    HRESULT const started = environment->CreateCoreWebView2Controller(m_window, handler);
    handler->Release();
    if (FAILED(started))
        fail("the web view could not be created (" + hresult_text(started) + ")");
    return S_OK;
}

// Last step of the start. The scripts, filter and handlers from set_up_view have to be in place
// before the first navigation, so the pending address is loaded at the end.
HRESULT WindowsPlatform::controller_created(HRESULT result, ICoreWebView2Controller* controller)
{
    if (FAILED(result) || !controller) {
        fail("the web view could not be created (" + hresult_text(result) + ")");
        return S_OK;
    }
    if (!m_window)
        return S_OK; // the window went while the view was being made
    m_controller = ComPtr<ICoreWebView2Controller>::share(controller);
    // Once m_view is set, load navigates directly instead of storing the address.
    controller->get_CoreWebView2(m_view.put());
    if (auto set_up = set_up_view(); set_up.is_error()) {
        fail(set_up.error().message);
        return S_OK;
    }
    // Size changes that came before the controller existed were ignored, so the view is fitted
    // once now.
    fit_view_to_window();
    controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    // The stored address is emptied as it is taken, so it is loaded once.
    if (m_pending_url)
        load(*std::exchange(m_pending_url, std::nullopt));
    return S_OK;
}

// Applies the settings, then adds scripts and handlers. The handlers call back into this object,
// so each registration is recorded for destroy_main_window to remove.
Result<void> WindowsPlatform::set_up_view()
{
    ComPtr<ICoreWebView2Settings> settings;
    if (FAILED(m_view->get_Settings(settings.put())))
        return Error::unavailable("the web view's settings could not be read");
    settings->put_IsScriptEnabled(TRUE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_AreDevToolsEnabled(m_developer_tools ? TRUE : FALSE);
    // The inspector is otherwise reachable from the context menu.
    settings->put_AreDefaultContextMenusEnabled(m_developer_tools ? TRUE : FALSE);
    settings->put_IsZoomControlEnabled(m_zoom_keys ? TRUE : FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDefaultScriptDialogsEnabled(TRUE);
    // These are keys such as F5, Ctrl+P and F12. Runtimes without this newer interface give an
    // empty pointer, and the setting is skipped.
    if (auto settings3 = settings.query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3))
        settings3->put_AreBrowserAcceleratorKeysEnabled(m_developer_tools ? TRUE : FALSE);

    // Before any page: the scripts, the app origin's requests, the messages and navigation rules.
    if (FAILED(m_view->AddScriptToExecuteOnDocumentCreated(m_page_script.c_str(), nullptr)))
        return Error::unavailable("the page scripts could not be added");
    // WebResourceRequested fires only for addresses that match a filter; the star covers every
    // path under the app origin.
    std::wstring const filter = wide_text(app_origin) + L"/*";
    if (FAILED(m_view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL)))
        return Error::unavailable("the app origin could not be registered");

    // One variable serves all the registrations, because each emplace_back stores its value before
    // the next add call overwrites it.
    EventRegistrationToken token {};
    m_view->add_WebResourceRequested(
        Callback<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>::make(
            IID_ICoreWebView2WebResourceRequestedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return on_resource_requested(args); }),
        &token);
    // Stores the token with the matching remove call, so that one loop can undo registrations of
    // different kinds.
    m_registrations.emplace_back(token, [](ICoreWebView2* view, EventRegistrationToken t) { view->remove_WebResourceRequested(t); });
    m_view->add_WebMessageReceived(
        Callback<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>::make(
            IID_ICoreWebView2WebMessageReceivedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) { return on_web_message(args); }),
        &token);
    m_registrations.emplace_back(token, [](ICoreWebView2* view, EventRegistrationToken t) { view->remove_WebMessageReceived(t); });
    m_view->add_NavigationStarting(
        Callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>::make(
            IID_ICoreWebView2NavigationStartingEventHandler,
            [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) { return on_navigation_starting(args); }),
        &token);
    m_registrations.emplace_back(token, [](ICoreWebView2* view, EventRegistrationToken t) { view->remove_NavigationStarting(t); });
    m_view->add_NewWindowRequested(
        Callback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>::make(
            IID_ICoreWebView2NewWindowRequestedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) { return on_new_window_requested(args); }),
        &token);
    m_registrations.emplace_back(token, [](ICoreWebView2* view, EventRegistrationToken t) { view->remove_NewWindowRequested(t); });
    m_view->add_ProcessFailed(
        Callback<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>::make(
            IID_ICoreWebView2ProcessFailedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) { return on_process_failed(args); }),
        &token);
    m_registrations.emplace_back(token, [](ICoreWebView2* view, EventRegistrationToken t) { view->remove_ProcessFailed(t); });
    // The window is full screen from the start and stays so: a page's element full screen
    // happens inside it (WebView2 never changes the host's window by itself).
    return {};
}

// Ends the program for errors found inside callbacks. The message box runs its own message loop,
// so window messages and posted tasks can still be handled before the quit is asked for.
void WindowsPlatform::fail(std::string message)
{
    show_fatal_error(message);
    quit_main_loop();
}

// Does nothing until both the window and the controller exist, which lets WM_SIZE call it at any
// time.
void WindowsPlatform::fit_view_to_window()
{
    if (!m_controller || !m_window)
        return;
    RECT bounds {};
    GetClientRect(m_window, &bounds);
    m_controller->put_Bounds(bounds);
}

// Answers a request for the app origin before returning, with no deferral. Where no response is
// set, WebView2 carries on with the request itself.
HRESULT WindowsPlatform::on_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args)
{
    if (!m_client || !m_environment)
        return S_OK;
    ComPtr<ICoreWebView2WebResourceRequest> request;
    args->get_Request(request.put());
    CoTaskText uri;
    if (!request || FAILED(request->get_Uri(uri.put())) || !uri.text)
        return S_OK;
    auto served = m_client->serve_app_request(utf8_text(uri.text));
    int status = 200;
    std::wstring reason = L"OK";
    std::wstring headers;
    ComPtr<IStream> body;
    // Any error from the client becomes an empty 404; its message is not passed to the page.
    if (served.is_error()) {
        status = 404;
        reason = L"Not Found";
        headers = L"Content-Type: text/plain";
        body = ComPtr<IStream>::adopt(SHCreateMemStream(nullptr, 0));
    } else {
        auto const& bytes = served.value().bytes;
        headers = L"Content-Type: " + wide_text(served.value().content_type);
        // The stream takes its own copy of the bytes, so WebView2 can read it after the served
        // result is gone.
        body = ComPtr<IStream>::adopt(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    }
    ComPtr<ICoreWebView2WebResourceResponse> response;
    if (SUCCEEDED(m_environment->CreateWebResourceResponse(body.get(), status, reason.c_str(), headers.c_str(), response.put())))
        args->put_Response(response.get());
    return S_OK;
}

// Takes a page message such as {"id":7,"message":"..."} and answers it later with
// {"reply":7,"ok":true,"value":"..."}, or with ok false and an error text. The id is the page's
// way to match the two. Messages of another shape are dropped without a reply.
HRESULT WindowsPlatform::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args)
{
    if (!m_client)
        return S_OK;
    CoTaskText source;
    args->get_Source(source.put());
    CoTaskText text;
    if (FAILED(args->TryGetWebMessageAsString(text.put())) || !text.text)
        return S_OK;
    // With exceptions turned off, malformed text gives a discarded value, which fails the
    // is_object test. Each contains has to come before its lookup, because reading a missing key
    // of a const object is undefined. Negative and fractional ids are refused, so the conversion
    // to 64 bits is exact.
    auto const envelope = nlohmann::json::parse(utf8_text(text.text), nullptr, false);
    if (!envelope.is_object() || !envelope.contains("id") || !envelope["id"].is_number_unsigned() || !envelope.contains("message") || !envelope["message"].is_string())
        return S_OK;
    auto const id = envelope["id"].get<std::uint64_t>();
    // The sender is the document that posted, as WebView2 reports it: the application checks it
    // against the app origin and the grant, exactly as on Linux.
    BridgeSender sender { m_window_label, source.text ? utf8_text(source.text) : "" };
    // The id is copied because args is gone by the time a late answer comes. The reply is turned
    // into text where the responder is called, and only the sending is moved to the main loop, as
    // the view may be used only on its own thread.
    Responder responder([this, id](Result<std::string> result) {
        nlohmann::json reply { { "reply", id }, { "ok", !result.is_error() } };
        if (result.is_error())
            reply["error"] = result.error().message;
        else
            reply["value"] = result.value();
        post_to_main_loop([this, text = reply.dump()] { post_to_page(text); });
    });
    m_client->handle_bridge_message(sender, envelope["message"].get<std::string>(), std::move(responder));
    return S_OK;
}

// The client decides before this returns, since the navigation goes ahead unless it is cancelled
// during the event.
HRESULT WindowsPlatform::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args)
{
    CoTaskText uri;
    if (!m_client || FAILED(args->get_Uri(uri.put())) || !uri.text)
        return S_OK;
    if (m_client->decide_navigation(utf8_text(uri.text), NavigationKind::SameView) == NavigationDecision::Refuse)
        args->put_Cancel(TRUE);
    return S_OK;
}

HRESULT WindowsPlatform::on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs* args)
{
    // No second window, ever: the application hands links meant for one to the desktop.
    args->put_Handled(TRUE);
    CoTaskText uri;
    // The decision is not needed, as the window is already refused; the call tells the client
    // which address was wanted.
    if (m_client && SUCCEEDED(args->get_Uri(uri.put())) && uri.text)
        static_cast<void>(m_client->decide_navigation(utf8_text(uri.text), NavigationKind::NewWindow));
    return S_OK;
}

// A page process that hangs is reported the same way as one that exited. Losing the browser
// process takes the whole view with it, so that ends the program. Other kinds are ignored.
HRESULT WindowsPlatform::on_process_failed(ICoreWebView2ProcessFailedEventArgs* args)
{
    COREWEBVIEW2_PROCESS_FAILED_KIND kind {};
    args->get_ProcessFailedKind(&kind);
    if (!m_client)
        return S_OK;
    // The page's own process ended: the application reloads or shows its stopped page.
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED || kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE)
        m_client->page_process_ended(current_page_uri());
    else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED)
        fail("the web view's browser process ended");
    return S_OK;
}

// Gives an empty string when there is no view or its address cannot be read.
std::string WindowsPlatform::current_page_uri() const
{
    if (!m_view)
        return {};
    CoTaskText uri;
    if (FAILED(m_view->get_Source(uri.put())) || !uri.text)
        return {};
    return utf8_text(uri.text);
}

// Can be called before the view is ready. Only the latest address is kept, so a second early call
// replaces the first.
void WindowsPlatform::load(std::string_view url)
{
    if (!m_view) {
        // The view is still being made: it loads this once it exists.
        m_pending_url = std::string(url);
        return;
    }
    m_view->Navigate(wide_text(url).c_str());
}

void WindowsPlatform::reload()
{
    if (m_view)
        m_view->Reload();
}

// GetMessageW gives 0 for WM_QUIT and -1 for an error, and both end the loop. Testing m_quit first
// stops it without handling another message once a quit has been asked for.
void WindowsPlatform::run_main_loop()
{
    MSG message;
    while (!m_quit && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Later calls do nothing, which matters because the page's answer and the timer can both lead
// here. PostQuitMessage acts on the calling thread, so this belongs on the main loop's thread.
void WindowsPlatform::quit_main_loop()
{
    if (m_quit)
        return;
    m_quit = true;
    PostQuitMessage(0);
}

// Runs the page's closing script and quits when its promise settles or the time runs out,
// whichever is first; both ways go through page_finished. Without a view there is nothing to wait
// for. m_closing stays set, so a repeated request cannot start a second wait.
void WindowsPlatform::quit_after_page_finishes(PageClose const& close)
{
    if (m_closing)
        return;
    if (!m_view) {
        quit_main_loop();
        return;
    }
    m_closing = true;
    // SetTimer reads the count as milliseconds, so 3000 would allow the page three seconds.
    m_close_timer = SetTimer(m_window, close_timer_id, static_cast<UINT>(close.bound.count()), nullptr);
    // The DevTools protocol's evaluation waits for the page's promise; ExecuteScript would not.
    nlohmann::json const parameters {
        { "expression", "(async () => {" + std::string(close.script) + "})()" },
        { "awaitPromise", true },
    };
    // Both arguments of the callback are ignored: a script that throws ends the wait just like one
    // that succeeds.
    auto* handler = Callback<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, HRESULT, LPCWSTR>::make(
        IID_ICoreWebView2CallDevToolsProtocolMethodCompletedHandler,
        [this](HRESULT, LPCWSTR) {
            page_finished();
            return S_OK;
        });
    // If the call could not be started no callback will come, so this quits now instead of waiting
    // for the timer.
    if (FAILED(m_view->CallDevToolsProtocolMethod(L"Runtime.evaluate", wide_text(parameters.dump()).c_str(), handler)))
        page_finished();
    handler->Release();
}

// May run a second time, when the script's answer follows the timer: the timer is then already
// cleared and quit_main_loop does nothing.
void WindowsPlatform::page_finished()
{
    if (m_close_timer) {
        KillTimer(m_window, close_timer_id);
        m_close_timer = 0;
    }
    quit_main_loop();
}

// Can be called from any thread. The task is in the queue before the message is posted, so the
// main loop finds it there when it wakes.
void WindowsPlatform::post_to_main_loop(std::function<void()> task)
{
    {
        std::lock_guard lock(m_tasks_mutex);
        m_tasks.push_back(std::move(task));
    }
    // Always queued, even from the main thread itself, so a task never runs inside its caller.
    PostMessageW(m_tasks_window, posted_task_message, 0, 0);
}

// Empties the whole queue on one message, so messages left over from other tasks may find nothing
// to do. Each task is taken out before it runs and runs without the lock: it can post more tasks,
// and a dialog's own message loop can enter here again without running the same task twice.
void WindowsPlatform::run_posted_tasks()
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_tasks_mutex);
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

// Calls done before returning, on the caller's thread.
void WindowsPlatform::open_external_url(std::string const& url, std::function<void(Result<void>)> done)
{
    auto const address = wide_text(url);
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    // NOASYNC makes the call finish its work before it returns, while address is still alive.
    // NO_UI stops Windows from showing its own error box, leaving the failure to done.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = address.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info))
        done({});
    else
        done(Error::unavailable("the address could not be opened: error " + std::to_string(GetLastError())));
}

// Returns at once; done is called later from the main loop with the outcome of ask_for_folder.
void WindowsPlatform::choose_folder(std::string const& title, std::function<void(Result<std::optional<std::filesystem::path>>)> done)
{
    // The dialog runs a message loop of its own until the student answers: it is shown from a
    // posted task, never inside the web view's message handler that asked for it.
    post_to_main_loop([this, title, done = std::move(done)] { done(ask_for_folder(title)); });
}

// Blocks until the dialog closes. There are three outcomes: an error, an empty optional when the
// user cancels, or the chosen path.
Result<std::optional<std::filesystem::path>> WindowsPlatform::ask_for_folder(std::string const& title)
{
    if (!m_window)
        return Error::unavailable("there is no window to ask over");
    ComPtr<IFileOpenDialog> dialog;
    HRESULT const created = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.put()));
    if (FAILED(created) || !dialog)
        return Error::unavailable("the folder dialog could not be opened (" + hresult_text(created) + ")");
    // The dialog's default options are read first so that the new flags are added to them rather
    // than replacing them.
    FILEOPENDIALOGOPTIONS options {};
    dialog->GetOptions(&options);
    // Folders only, and only those with a path on a drive: a library or a phone's storage has
    // none to write a file to.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(wide_text(title).c_str());
    dialog->SetOkButtonLabel(L"Save here");
    HRESULT const shown = dialog->Show(m_window);
    // Cancelling is itself reported as a failure code, so it has to be tested before the general
    // FAILED check.
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return std::optional<std::filesystem::path>();
    if (FAILED(shown))
        return Error::unavailable("the folder dialog failed (" + hresult_text(shown) + ")");
    ComPtr<IShellItem> item;
    CoTaskText folder;
    if (FAILED(dialog->GetResult(item.put())) || !item || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, folder.put())) || !folder.text)
        return Error::unavailable("the chosen folder has no path on a drive");
    return std::optional(std::filesystem::path(folder.text));
}

// message_json is inserted unquoted, so it has to be valid JSON already: channel 3, sequence 1 and
// {"a":1} give {"channel":3,"sequence":1,"message":{"a":1}}. It is sent directly rather than
// queued, so the call has to come from the view's thread.
void WindowsPlatform::send_channel_message(std::uint64_t channel, std::uint64_t sequence, std::string message_json)
{
    // The message travels as data, never pasted into script text.
    post_to_page("{\"channel\":" + std::to_string(channel) + ",\"sequence\":" + std::to_string(sequence) + ",\"message\":" + message_json + "}");
}

// Without a view the message is dropped, as happens to a reply that arrives after the window is
// destroyed.
void WindowsPlatform::post_to_page(std::string const& json)
{
    if (m_view)
        m_view->PostWebMessageAsJson(wide_text(json).c_str());
}

// Takes the window down from the inside out: timer, event handlers, view, controller, then the
// window itself. The handlers have to be removed while the view still exists. It can be called
// again, since each part is cleared or tested first, and the destructor relies on that.
void WindowsPlatform::destroy_main_window()
{
    if (m_close_timer && m_window)
        KillTimer(m_window, close_timer_id);
    m_close_timer = 0;
    if (m_view) {
        for (auto const& [token, remove] : m_registrations)
            remove(m_view.get(), token);
    }
    m_registrations.clear();
    m_view.reset();
    if (m_controller) {
        // Ends the browser processes' hold on the profile before a restarted host opens it.
        m_controller->Close();
        m_controller.reset();
    }
    if (m_window) {
        // Clearing the pointer first sends the messages of the window's destruction to the default
        // handling instead of back into this object.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    // The event handlers test this pointer, so one that still runs later returns without calling
    // the client.
    m_client = nullptr;
}

HostProcess WindowsPlatform::host_process() const
{
    return { m_executable, m_arguments };
}

// Only starts the second process; ending this one is left to the caller.
Result<void> WindowsPlatform::relaunch()
{
    // The same command line this process was started with.
    std::wstring command_line = GetCommandLineW();
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    // CreateProcessW may write into the command line, so it gets a private, writable copy. The
    // program is named separately by its full path, so the first word of the command line does not
    // decide what is run.
    if (!CreateProcessW(m_executable.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return Error::unavailable("the host could not be started again: error " + std::to_string(GetLastError()));
    // Closing the handles does not stop the new process; it only gives up this one's hold on it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

void WindowsPlatform::show_fatal_error(std::string_view message)
{
    show_fatal_message(m_product_name, message);
}

}
