#pragma once

#include "../../lib/Platform.h"
#include "ComCallback.h"

#include <windows.h>

#include "WebView2.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Cbt::Windows {

// The entry points of WebView2's loader, which ships beside the executable. Loaded at run time so
// that a missing loader or runtime is a message to the user rather than the system refusing to
// start the program.
struct WebViewLoader {
    using VersionFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
    using CreateFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

    HMODULE module { nullptr };
    VersionFunction available_version { nullptr };
    CreateFunction create_environment { nullptr };
};

// Says why the host cannot go on: in a message box, and on the standard error stream. With
// CBT_NO_DIALOG set in the environment (tests, scripted installs) only the latter, so nothing
// waits for a click that never comes.
void show_fatal_message(std::string_view product_name, std::string_view message);

// Finds the loader beside the executable and the installed WebView2 runtime; either missing is an
// error that says what to install.
Result<WebViewLoader> load_webview(std::filesystem::path const& executable_folder);

// Win32 + WebView2 implementation of the platform seam. It carries out what the application
// decides and decides nothing itself.
class WindowsPlatform final : public Platform {
public:
    static Result<std::unique_ptr<WindowsPlatform>> create(HINSTANCE, std::vector<std::string> arguments);
    ~WindowsPlatform() override;

    Result<void> create_main_window(WindowSettings const&, AppIdentity const&, PageScripts const&, PlatformClient&) override;
    void load(std::string_view url) override;
    void reload() override;
    void run_main_loop() override;
    void quit_main_loop() override;
    void quit_after_page_finishes(PageClose const&) override;
    void post_to_main_loop(std::function<void()>) override;
    void open_external_url(std::string const& url, std::function<void(Result<void>)> done) override;
    void choose_folder(std::string const& title, std::function<void(Result<std::optional<std::filesystem::path>>)> done) override;
    void send_channel_message(std::uint64_t channel, std::uint64_t sequence, std::string message_json) override;
    void destroy_main_window() override;
    Result<void> relaunch() override;
    HostProcess host_process() const override;
    void show_fatal_error(std::string_view message) override;

private:
    WindowsPlatform(HINSTANCE, std::filesystem::path executable, std::vector<std::string> arguments);

    static LRESULT CALLBACK window_procedure(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle_window_message(HWND, UINT, WPARAM, LPARAM);
    void run_posted_tasks();

    // The steps after the window exists, each when WebView2 has finished the one before.
    HRESULT environment_created(HRESULT, ICoreWebView2Environment*);
    HRESULT controller_created(HRESULT, ICoreWebView2Controller*);
    Result<void> set_up_view();
    void fail(std::string message);
    void fit_view_to_window();

    HRESULT on_resource_requested(ICoreWebView2WebResourceRequestedEventArgs*);
    HRESULT on_web_message(ICoreWebView2WebMessageReceivedEventArgs*);
    HRESULT on_navigation_starting(ICoreWebView2NavigationStartingEventArgs*);
    HRESULT on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs*);
    HRESULT on_process_failed(ICoreWebView2ProcessFailedEventArgs*);
    void post_to_page(std::string const& json);
    Result<std::optional<std::filesystem::path>> ask_for_folder(std::string const& title);
    void page_finished();
    std::string current_page_uri() const;

    HINSTANCE m_instance;
    std::filesystem::path m_executable;
    std::vector<std::string> m_arguments;
    std::string m_product_name;
    WebViewLoader m_loader;
    PlatformClient* m_client { nullptr };
    std::string m_window_label;
    std::wstring m_page_script;
    std::optional<std::string> m_pending_url;
    bool m_developer_tools { false };
    bool m_zoom_keys { false };

    HWND m_tasks_window { nullptr };
    HWND m_window { nullptr };
    ComPtr<ICoreWebView2Environment> m_environment;
    ComPtr<ICoreWebView2Controller> m_controller;
    ComPtr<ICoreWebView2> m_view;
    std::vector<std::pair<EventRegistrationToken, void (*)(ICoreWebView2*, EventRegistrationToken)>> m_registrations;

    // The close in progress: the page's answer and the time bound race, the first one ends it.
    bool m_closing { false };
    bool m_quit { false };
    UINT_PTR m_close_timer { 0 };

    std::mutex m_tasks_mutex;
    std::deque<std::function<void()>> m_tasks;
};

}
