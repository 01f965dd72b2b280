#include "Identity.h"

namespace Cbt {

AppIdentity const& app_identity()
{
    static AppIdentity const identity {
        .product_name = "TAV CBT",
        .version = app_version(),
        .identifier = "velbo.tervanmirel.cbt",
    };
    return identity;
}

WindowSettings const& main_window_settings()
{
    static constexpr WindowSettings settings {
        .label = "main",
        .title = "TAV CBT",
        .start_page = "cbt://localhost/index.html",
        .width = 1200,
        .height = 800,
        .full_screen = true,
        .maximized = true,
        .resizable = Resizable::No,
        .decorations = Decorations::On,
        .developer_tools = DeveloperTools::Off,
        .zoom_keys = ZoomKeys::Off,
        .file_drops = FileDrops::TakenByHost,
        .scripting = Scripting::On,
        .profile = Profile::Persistent,
        // The UI is documents and forms. Drawing them on the processor costs nothing visible,
        // while compositing on the GPU takes about 80 MB more in the web process.
        .gpu_compositing = GpuCompositing::Off,
    };
    return settings;
}

}
