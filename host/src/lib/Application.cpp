#include "Application.h"

#include "HostScripts.h"
#include "Url.h"

namespace Cbt {

namespace {

    // Update checks and downloads are the only slow operations; two threads keep one from waiting
    // behind the other.
    constexpr std::size_t worker_count = 2;

}

Application::Application(Platform& platform, AssetTable const& assets)
    : m_platform(platform)
    , m_assets(assets)
    , m_workers(worker_count)
    , m_bridge(OperationGrant::main_window_grant(), platform, m_workers)
{
    // Facilities register in a fixed order: process, updater, opener.
    register_process_facility();
    register_updater_facility();
    register_opener_facility();
}

Application::~Application() = default;

PageScripts Application::page_scripts()
{
    return { std::string(bridge_handler_name), std::string(bridge_script_source), std::string(link_script_source) };
}

Result<ExitAction> Application::run()
{
    TRY(m_platform.create_main_window(main_window_settings(), app_identity(), page_scripts(), *this));
    m_platform.load(main_window_settings().start_page);
    m_platform.run_main_loop();
    return m_exit_action;
}

Result<ServedAsset> Application::serve_app_request(std::string_view uri)
{
    // The scheme handler sees every host of the scheme; only the app origin has assets.
    if (url_origin(uri) != app_origin)
        return Error::not_found("not found");
    return serve_asset_request(m_assets, url_path(uri));
}

void Application::handle_bridge_message(BridgeSender const& sender, std::string_view message, Responder responder)
{
    m_bridge.handle_message(sender, message, std::move(responder));
}

NavigationDecision Application::decide_navigation(std::string_view uri, NavigationKind kind)
{
    // The window shows the app and nothing else: a page of any other origin would see the bridge's
    // message handler. Links meant for the outside world go through the opener instead.
    if (kind == NavigationKind::NewWindow)
        return NavigationDecision::Refuse;
    if (uri == "about:blank" || uri == "about:srcdoc")
        return NavigationDecision::Allow;
    return url_origin(uri) == app_origin ? NavigationDecision::Allow : NavigationDecision::Refuse;
}

void Application::page_process_ended()
{
    // The page is gone with its process. Loading it again brings the UI back where it was: its
    // state is in local storage and its route in the address.
    m_platform.reload();
}

void Application::register_process_facility()
{
    m_bridge.register_operation("plugin:process|restart", [this](Invocation invocation) {
        // The caller is never answered: this process ends and a new one loads the start page.
        invocation.responder.never_answer();
        m_exit_action = ExitAction::Restart;
        m_platform.quit_after_page_finishes();
    });
}

void Application::register_updater_facility()
{
    // FIXME: The release endpoint, manifest check, signature check and installer hand-over go
    // here. Until then the UI's checks fail, which it treats as nothing to report.
}

void Application::register_opener_facility()
{
    m_bridge.register_operation("plugin:opener|open_url", [this](Invocation invocation) {
        auto const url = invocation.arguments.find("url");
        if (url == invocation.arguments.end() || !url->is_string())
            return invocation.responder.answer(Error::invalid_input("argument url is not a text"));
        auto const& address = url->get_ref<std::string const&>();
        if (!is_openable_external_url(address))
            return invocation.responder.answer(Error::refused("only http, https, mailto and tel addresses can be opened"));
        m_platform.open_external_url(address, [responder = invocation.responder](Result<void> opened) mutable {
            if (opened.is_error())
                return responder.answer(opened.release_error());
            responder.answer(std::string("null"));
        });
    });
}

}
