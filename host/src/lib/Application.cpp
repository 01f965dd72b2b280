#include "Application.h"

#include "AnswerFile.h"
#include "HostScripts.h"
#include "Url.h"

#include <cstdlib>

namespace Cbt {

namespace {

    // Update checks and downloads are the only slow operations; two threads keep one from waiting
    // behind the other.
    constexpr std::size_t worker_count = 2;

    UpdaterSetup updater_setup(Platform const& platform, UpdateSettings const& settings)
    {
        auto process = platform.host_process();
        std::vector<std::string> arguments;
        if (!process.arguments.empty())
            arguments.assign(process.arguments.begin() + 1, process.arguments.end());
        std::error_code error;
        auto temporary = std::filesystem::temp_directory_path(error);
        char const* system_root = std::getenv("SYSTEMROOT");
        return {
            .settings = settings,
            .product_name = std::string(app_identity().product_name),
            .current_version = std::string(app_identity().version),
            .installed_executable = std::move(process.executable),
            .temporary_parent = error ? std::filesystem::path("/tmp") : temporary,
            .host_arguments = std::move(arguments),
            .system_root = system_root ? std::optional<std::string>(system_root) : std::nullopt,
        };
    }

    // A page may add headers and a time limit to the check; the other check settings it could
    // send (a proxy, another target, accepting downgrades) are the build's to decide, not the page's.
    Result<UpdateCheckRequest> check_request(Json const& arguments)
    {
        UpdateCheckRequest request;
        if (auto headers = arguments.find("headers"); headers != arguments.end() && !headers->is_null()) {
            if (!headers->is_object())
                return Error::invalid_input("argument headers is not an object");
            for (auto const& [name, value] : headers->items()) {
                if (!value.is_string())
                    return Error::invalid_input("header " + name + " is not a text");
                auto line = name + ": " + value.get<std::string>();
                if (!HttpClient::is_valid_header_line(line))
                    return Error::invalid_input("header " + name + " is not a valid header");
                request.headers.push_back(std::move(line));
            }
        }
        if (auto timeout = arguments.find("timeout"); timeout != arguments.end() && !timeout->is_null()) {
            if (!timeout->is_number() || timeout->get<double>() <= 0 || timeout->get<double>() > 3'600'000)
                return Error::invalid_input("argument timeout is not a number of milliseconds");
            request.timeout = std::chrono::milliseconds(static_cast<long long>(timeout->get<double>()));
        }
        return request;
    }

    Result<std::uint64_t> handle_argument(Json const& arguments, std::string_view name)
    {
        auto const found = arguments.find(name);
        if (found == arguments.end() || !found->is_number_unsigned())
            return Error::invalid_input("argument " + std::string(name) + " is not a handle");
        return found->get<std::uint64_t>();
    }

}

Application::Application(Platform& platform, AssetTable const& assets)
    : Application(platform, assets, update_settings())
{
}

Application::Application(Platform& platform, AssetTable const& assets, UpdateSettings const& settings)
    : m_platform(platform)
    , m_assets(assets)
    , m_updater(updater_setup(platform, settings))
    , m_workers(worker_count)
    , m_bridge(OperationGrant::main_window_grant(), platform, m_workers)
    , m_school_public_key(school_public_key_setting())
{
    // Facilities register in a fixed order: process, updater, resources, opener, answers.
    register_process_facility();
    register_updater_facility();
    register_resources_facility();
    register_opener_facility();
    register_answers_facility();
}

Application::~Application()
{
    // A download in flight ends now rather than holding the workers, and so the exit, until done.
    m_updater.cancel();
}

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
    // The host's own page stands beside the UI's assets, whatever they hold.
    if (url_path(uri) == stopped_page_path)
        return ServedAsset { std::vector<std::uint8_t>(stopped_page_source.begin(), stopped_page_source.end()), "text/html" };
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

void Application::page_process_ended(std::string_view page_uri)
{
    switch (m_page_recovery.page_process_ended(m_platform.now(), is_stopped_page_address(page_uri))) {
    case RecoveryAction::Reload:
        m_platform.reload();
        return;
    case RecoveryAction::ShowStoppedPage:
        m_platform.load(stopped_page_address(page_uri));
        return;
    case RecoveryAction::LeaveAsIs:
        return;
    }
}

void Application::close_requested()
{
    // Never refused, only put off: the exam page saves first, for a bounded time.
    m_platform.quit_after_page_finishes(page_close);
}

void Application::register_process_facility()
{
    m_bridge.register_operation("plugin:process|restart", [this](Invocation invocation) {
        // The caller is never answered: this process ends and a new one loads the start page.
        invocation.responder.never_answer();
        m_exit_action = ExitAction::Restart;
        m_platform.quit_after_page_finishes(page_close);
    });
}

void Application::register_updater_facility()
{
    m_bridge.register_operation("plugin:updater|check", [this](Invocation invocation) {
        auto request = check_request(invocation.arguments);
        if (request.is_error())
            return invocation.responder.answer(request.release_error());
        m_bridge.run_on_worker([this, request = request.release_value()] { return m_updater.check(request); }, invocation.responder);
    });

    // A download names its update and the channel its progress events go to.
    struct DownloadCall {
        std::uint64_t rid;
        ChannelSender events;
    };
    auto download_call = [this](Json const& arguments) -> Result<DownloadCall> {
        auto rid = TRY(handle_argument(arguments, "rid"));
        return DownloadCall { rid, TRY(m_bridge.channel_argument(arguments, "onEvent")) };
    };

    m_bridge.register_operation("plugin:updater|download", [this, download_call](Invocation invocation) {
        auto call = download_call(invocation.arguments);
        if (call.is_error())
            return invocation.responder.answer(call.release_error());
        m_bridge.run_on_worker([this, call = call.release_value()]() mutable -> Result<Json> {
            auto bytes = TRY(m_updater.download(call.rid, [&](Json const& event) { call.events.send(event); }));
            return Json(bytes);
        },
            invocation.responder);
    });

    // Installing ends this process: on success the caller is never answered.
    auto install = [this](Responder responder, std::function<Result<HandOver>()> work) {
        m_workers.enqueue([this, responder, work = std::move(work)]() mutable {
            auto outcome = work();
            m_platform.post_to_main_loop([this, responder, outcome = std::move(outcome)]() mutable {
                if (outcome.is_error())
                    return responder.answer(outcome.release_error());
                responder.never_answer();
                hand_over(outcome.value());
            });
        });
    };

    m_bridge.register_operation("plugin:updater|install", [this, install](Invocation invocation) {
        auto update = handle_argument(invocation.arguments, "updateRid");
        if (update.is_error())
            return invocation.responder.answer(update.release_error());
        auto bytes = handle_argument(invocation.arguments, "bytesRid");
        if (bytes.is_error())
            return invocation.responder.answer(bytes.release_error());
        install(invocation.responder, [this, update = update.value(), bytes = bytes.value()] { return m_updater.install(update, bytes); });
    });

    m_bridge.register_operation("plugin:updater|download_and_install", [this, download_call, install](Invocation invocation) {
        auto call = download_call(invocation.arguments);
        if (call.is_error())
            return invocation.responder.answer(call.release_error());
        install(invocation.responder, [this, call = call.release_value()]() mutable {
            return m_updater.download_and_install(call.rid, [&](Json const& event) { call.events.send(event); });
        });
    });
}

void Application::register_resources_facility()
{
    // The updater's handles are the only resources the host keeps for the page.
    m_bridge.register_operation("plugin:resources|close", [this](Invocation invocation) {
        auto rid = handle_argument(invocation.arguments, "rid");
        if (rid.is_error())
            return invocation.responder.answer(rid.release_error());
        auto released = m_updater.release(rid.value());
        if (released.is_error())
            return invocation.responder.answer(released.release_error());
        invocation.responder.answer(std::string("null"));
    });
}

void Application::hand_over(HandOver hand_over)
{
    // The same orderly close as the window's own: the exam page saves first, for a bounded time.
    m_exit_action = hand_over == HandOver::Restart ? ExitAction::Restart : ExitAction::Exit;
    m_platform.quit_after_page_finishes(page_close);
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

void Application::register_answers_facility()
{
    // The page offers the file only when this build can seal one.
    m_bridge.register_operation("plugin:answers|can_save", [this](Invocation invocation) {
        bool const available = !parse_school_public_key(m_school_public_key).is_error();
        invocation.responder.answer(Json { { "available", available } }.dump());
    });

    // {contents: the answers' text, fileName}: asks the student for a folder, then seals and writes
    // on a worker. Answers {saved: true, path} or, when the student cancelled, {saved: false}.
    m_bridge.register_operation("plugin:answers|save_to_file", [this](Invocation invocation) {
        auto key = parse_school_public_key(m_school_public_key);
        if (key.is_error())
            return invocation.responder.answer(Error::unavailable("this build holds no school key, so no answer file can be made"));
        auto const contents = invocation.arguments.find("contents");
        if (contents == invocation.arguments.end() || !contents->is_string())
            return invocation.responder.answer(Error::invalid_input("argument contents is not a text"));
        if (contents->get_ref<std::string const&>().size() > max_answer_file_contents)
            return invocation.responder.answer(Error::invalid_input("the answers are too large for a file"));
        auto const name = invocation.arguments.find("fileName");
        if (name == invocation.arguments.end() || !name->is_string())
            return invocation.responder.answer(Error::invalid_input("argument fileName is not a text"));
        auto checked = check_answer_file_name(name->get_ref<std::string const&>());
        if (checked.is_error())
            return invocation.responder.answer(checked.release_error());

        m_platform.choose_folder("Choose where to save your answers",
            [this, responder = invocation.responder, key = key.value(), text = contents->get<std::string>(), file_name = name->get<std::string>()](
                Result<std::optional<std::filesystem::path>> chosen) mutable {
                if (chosen.is_error())
                    return responder.answer(chosen.release_error());
                if (!chosen.value())
                    return responder.answer(Json { { "saved", false } }.dump());
                m_bridge.run_on_worker([key, text = std::move(text), file_name = std::move(file_name), folder = *chosen.value()]() -> Result<Json> {
                    auto sealed = TRY(seal_answers(text, key));
                    auto path = TRY(write_answer_file(folder, file_name, sealed));
                    return Json { { "saved", true }, { "path", path.string() } };
                },
                    responder);
            });
    });
}

}
