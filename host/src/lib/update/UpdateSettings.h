#pragma once

#include "Installer.h"
#include "PackageInstall.h"
#include "UpdateTarget.h"

#include <string>
#include <vector>

namespace Cbt {

// Fixed when the host is built (the CMake settings CBT_UPDATE_ENDPOINT and CBT_UPDATE_PUBLIC_KEY,
// or the test build's loopback settings); the host reads no update setting at run time.
struct UpdateSettings {
    // Release manifest addresses, asked in order. Empty in a build made without one.
    std::vector<std::string> endpoints;
    // Base64 of the release signer's minisign public-key file. A build without it verifies
    // nothing, so it installs nothing.
    std::string public_key;
    // PEM certificates the updater trusts instead of the system's (a test build's own authority);
    // empty in a release build.
    std::string trusted_certificates_pem;
    UpdateTarget target;
    InstallMode install_mode { InstallMode::Passive };
    // Where the package tool lists what it installed: an executable listed there is updated by
    // handing a release of the package to `package_install_command`, never by rewriting it.
    PackageDatabase package_database;
    // The program and leading arguments that install a package file (given last) and wait until
    // it is done; the CMake setting CBT_PACKAGE_INSTALL_COMMAND.
    std::vector<std::string> package_install_command;
};

UpdateSettings const& update_settings();

}
