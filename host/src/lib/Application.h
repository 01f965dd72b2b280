#pragma once

#include "AssetTable.h"
#include "Bridge.h"
#include "Grant.h"
#include "Identity.h"
#include "PageRecovery.h"
#include "Platform.h"
#include "WorkerPool.h"
#include "update/Updater.h"

#include <memory>

namespace Cbt {

enum class ExitAction { Exit,
    Restart };

// The host's behaviour, free of any toolkit: start-up order, asset serving, the bridge and its
// native facilities, and navigation rules. The platform only carries these out.
class Application final : public PlatformClient {
public:
    // The updater's settings are the build's own unless a test gives others.
    Application(Platform&, AssetTable const&);
    Application(Platform&, AssetTable const&, UpdateSettings const&);
    ~Application() override;

    // Creates the window, loads the start page and runs until the window closes or a restart is
    // asked for.
    Result<ExitAction> run();

    Result<ServedAsset> serve_app_request(std::string_view uri) override;
    void handle_bridge_message(BridgeSender const&, std::string_view message, Responder) override;
    NavigationDecision decide_navigation(std::string_view uri, NavigationKind) override;
    void page_process_ended(std::string_view page_uri) override;
    void close_requested() override;

    static PageScripts page_scripts();

    // The school's public key the answer files are sealed to: this build's setting unless a test
    // gives another; empty, and no file can be made.
    void set_school_public_key(std::string base64) { m_school_public_key = std::move(base64); }

private:
    void register_process_facility();
    void register_updater_facility();
    void register_resources_facility();
    void register_opener_facility();
    void register_answers_facility();
    void hand_over(HandOver);

    Platform& m_platform;
    AssetTable const& m_assets;
    // Outlives the workers, which may still be using it while they wind down.
    Updater m_updater;
    WorkerPool m_workers;
    Bridge m_bridge;
    ExitAction m_exit_action { ExitAction::Exit };
    PageRecovery m_page_recovery;
    std::string m_school_public_key;
};

}
