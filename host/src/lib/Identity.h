#pragma once

#include <string_view>

namespace Cbt {

// Fixed at build time: the host takes no setting from its command line (which only answers
// --help and --version), a configuration file or the environment.
struct AppIdentity {
    std::string_view product_name;
    std::string_view version;
    // Names the per-user folder of the web view's profile, so it must never change.
    std::string_view identifier;
};

AppIdentity const& app_identity();

// The application version, compiled into each executable on its own (the CMake setting
// CBT_APP_VERSION), so a test build can be made as a later version of the same host.
std::string_view app_version();

enum class Resizable { No,
    Yes };
enum class Decorations { Off,
    On };
enum class DeveloperTools { Off,
    On };
enum class ZoomKeys { Off,
    On };
enum class FileDrops { TakenByHost,
    GivenToPage };
enum class Scripting { Off,
    On };
enum class Profile { Persistent,
    Private };
enum class GpuCompositing { Off,
    On };

struct WindowSettings {
    std::string_view label;
    std::string_view title;
    std::string_view start_page;
    int width { 0 };
    int height { 0 };
    bool full_screen { false };
    bool maximized { false };
    Resizable resizable { Resizable::No };
    Decorations decorations { Decorations::On };
    DeveloperTools developer_tools { DeveloperTools::Off };
    ZoomKeys zoom_keys { ZoomKeys::Off };
    FileDrops file_drops { FileDrops::TakenByHost };
    Scripting scripting { Scripting::On };
    Profile profile { Profile::Persistent };
    GpuCompositing gpu_compositing { GpuCompositing::Off };
};

WindowSettings const& main_window_settings();

// The one origin the packed UI is served from. Local storage belongs to it, so it stays the same
// from one version to the next. The exam server's CORS list admits exactly this text.
constexpr std::string_view app_scheme = "cbt";
constexpr std::string_view app_host = "localhost";
constexpr std::string_view app_origin = "cbt://localhost";

}
