#pragma once

#include "../../lib/Platform.h"
#include "GLibPtr.h"

#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <vector>

namespace Cbt::Gtk {

// GTK 3 + WebKitGTK 4.1 implementation of the platform seam. It carries out what the application
// decides and decides nothing itself.
class GtkPlatform final : public Platform {
public:
    static Result<std::unique_ptr<GtkPlatform>> create(int argc, char** argv);
    ~GtkPlatform() override;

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
    GtkPlatform(std::filesystem::path executable, std::vector<std::string> arguments);

    // The steps of create_main_window, in order.
    void create_web_context(WindowSettings const&, AppIdentity const&);
    Result<void> add_page_scripts(PageScripts const&);
    Result<void> create_web_view(WindowSettings const&);
    Result<void> create_window(WindowSettings const&);

    // Connects `callback` to `signal` of `instance` with this platform as its first argument, for
    // as long as the window exists.
    void connect(gpointer instance, char const* signal, GCallback callback);

    static void serve_scheme_request(WebKitURISchemeRequest*, gpointer self);
    gboolean on_script_message(JSCValue*, WebKitScriptMessageReply*);
    gboolean on_decide_policy(WebKitPolicyDecision*, WebKitPolicyDecisionType);
    void on_web_process_terminated(WebKitWebProcessTerminationReason);
    void on_automation_started(WebKitAutomationSession*);
    void wait_for_web_processes();
    void page_finished();

    // Read at start: once an update has replaced the file, the process's own link names the
    // deleted old one.
    std::filesystem::path m_executable;
    std::vector<std::string> m_arguments;
    std::string m_product_name;
    PlatformClient* m_client { nullptr };
    std::string m_window_label;
    MainLoopPtr m_main_loop;
    bool m_automation { false };

    GObjectPtr<WebKitWebsiteDataManager> m_data_manager;
    GObjectPtr<WebKitWebContext> m_context;
    GObjectPtr<WebKitUserContentManager> m_content_manager;
    GObjectPtr<WebKitSettings> m_settings;
    GObjectPtr<GtkWidget> m_window;
    GObjectPtr<WebKitWebView> m_view;
    // Held so that its signal handler below can be disconnected safely.
    GObjectPtr<WebKitAutomationSession> m_automation_session;

    // The close in progress: the page's answer and the time bound race, the first one ends it.
    GObjectPtr<GCancellable> m_close_cancellable;
    SourceId m_close_timer;
    SourceId m_sigterm_source;

    // Last, so the handlers go before anything they point at.
    std::vector<SignalConnection> m_connections;
};

}
