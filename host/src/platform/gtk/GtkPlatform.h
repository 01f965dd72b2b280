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
    void quit_after_page_finishes() override;
    void post_to_main_loop(std::function<void()>) override;
    void open_external_url(std::string const& url, std::function<void(Result<void>)> done) override;
    void send_channel_message(std::uint64_t channel, std::uint64_t sequence, std::string message_json) override;
    void destroy_main_window() override;
    Result<void> relaunch() override;
    HostProcess host_process() const override;
    void show_fatal_error(std::string_view message) override;

private:
    GtkPlatform(std::filesystem::path executable, std::vector<std::string> arguments);

    static void serve_scheme_request(WebKitURISchemeRequest*, gpointer self);
    gboolean on_script_message(JSCValue*, WebKitScriptMessageReply*);
    gboolean on_decide_policy(WebKitPolicyDecision*, WebKitPolicyDecisionType);
    void on_web_process_terminated(WebKitWebProcessTerminationReason);
    void on_automation_started(WebKitAutomationSession*);
    void wait_for_web_processes();
    void page_finished();

    // The close in progress: the page's answer and the time bound race, the first one ends it.
    GObjectPtr<GCancellable> m_close_cancellable;
    guint m_close_timer { 0 };
    guint m_sigterm_source { 0 };

    // Read at start: once an update has replaced the file, the process's own link names the
    // deleted old one.
    std::filesystem::path m_executable;
    std::vector<std::string> m_arguments;
    PlatformClient* m_client { nullptr };
    std::string m_window_label;
    GMainLoop* m_main_loop { nullptr };
    bool m_automation { false };

    GObjectPtr<WebKitWebsiteDataManager> m_data_manager;
    GObjectPtr<WebKitWebContext> m_context;
    GObjectPtr<WebKitUserContentManager> m_content_manager;
    GObjectPtr<WebKitSettings> m_settings;
    GObjectPtr<GtkWidget> m_window;
    GObjectPtr<WebKitWebView> m_view;
    std::vector<SignalConnection> m_connections;
};

}
