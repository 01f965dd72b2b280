#include "UpdateTarget.h"

namespace Cbt {

std::string_view installer_kind_name(InstallerKind kind)
{
    switch (kind) {
    case InstallerKind::Nsis:
        return "nsis";
    case InstallerKind::Msi:
        return "msi";
    case InstallerKind::Deb:
        return "deb";
    case InstallerKind::Rpm:
        return "rpm";
    case InstallerKind::AppImage:
        return "appimage";
    case InstallerKind::App:
        return "app";
    }
    return "";
}

UpdateTarget windows_update_target()
{
    return { "windows", "x86_64", InstallerKind::Nsis };
}

UpdateTarget linux_update_target()
{
    return { "linux", "x86_64", InstallerKind::AppImage };
}

UpdateTarget this_build_update_target()
{
#ifdef _WIN32
    return windows_update_target();
#else
    return linux_update_target();
#endif
}

std::vector<std::string> platform_keys(UpdateTarget const& target)
{
    auto const base = target.operating_system + "-" + target.processor;
    auto specific = base + "-" + std::string(installer_kind_name(target.installer_kind));
    // The plain "<os>-<processor>" release of Linux is the bare executable, which a packaged
    // install must never take: the package tool would refuse it, and the student would be
    // offered an update that can never be installed.
    if (target.installer_kind == InstallerKind::Deb)
        return { std::move(specific) };
    return { std::move(specific), base };
}

}
