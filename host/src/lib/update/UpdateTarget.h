#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Cbt {

// How the running copy was installed; the release names its downloads after it.
enum class InstallerKind {
    Nsis,
    Msi,
    Deb,
    Rpm,
    AppImage,
    App,
};

std::string_view installer_kind_name(InstallerKind);

struct UpdateTarget {
    std::string operating_system;
    std::string processor;
    InstallerKind installer_kind { InstallerKind::Nsis };
};

// The Windows build: an NSIS setup program installed it.
UpdateTarget windows_update_target();
// The Linux build runs as a single self-contained executable, unless the package tool installed
// it (see resolve_update_target).
UpdateTarget linux_update_target();
// The target of the executable being compiled.
UpdateTarget this_build_update_target();

// The keys looked up in a release's `platforms`, most specific first:
// "<os>-<processor>-<installer kind>", then "<os>-<processor>"; a packaged Linux install looks
// only for its package ("linux-x86_64-deb").
std::vector<std::string> platform_keys(UpdateTarget const&);

}
