// How the updater tells a copy the package tool installed from a single executable, and what each
// road looks for in a release.
#include "PackageInstall.h"
#include "UpdateCheck.h"
#include "UpdateFixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace Cbt;
namespace fs = std::filesystem;

namespace {

// Owns a fresh folder under /tmp and deletes it with all its content at the end of the test, also
// when an assertion returns early. A copy would delete the same folder, so hand out root()
// instead.
class Scratch {
public:
    Scratch()
    {
        // mkdtemp writes the final name over the six X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/cbt-package-test-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    ~Scratch() { fs::remove_all(m_root); }
    fs::path const& root() const { return m_root; }

private:
    fs::path m_root;
};

void write_text(fs::path const& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

// A release that offers the bare executable, the package, or both.
std::string manifest(bool executable, bool package)
{
    // Starts as an explicit empty object, because a default JSON value would be written as null if
    // neither download were offered.
    nlohmann::json platforms = nlohmann::json::object();
    if (executable)
        platforms["linux-x86_64"] = { { "url", "https://r.example/tav-cbt" }, { "signature", "c2ln" } };
    if (package)
        platforms["linux-x86_64-deb"] = { { "url", "https://r.example/tav-cbt_1.0.3_amd64.deb" }, { "signature", "c2ln" } };
    return nlohmann::json { { "version", "1.0.3" }, { "platforms", platforms } }.dump();
}

}

TEST(PackageInstall, TheRoadFollowsWhoInstalledTheExecutable)
{
    // A scratch tree standing in for the system: "usr/bin/tav-cbt" (and "bin" linking to "usr/bin"
    // as on a merged /usr), the package tool's lists in "info".
    Scratch scratch;
    auto const root = scratch.root();
    auto const executable = root / "usr/bin/tav-cbt";
    // An octal escape takes at most three digits, so the E after \177 is not read as part of it.
    write_text(executable, "\177ELF");
    write_text(root / "opt/tav-cbt", "\177ELF");
    fs::create_directory_symlink(root / "usr/bin", root / "bin");
    // Writes a package's file list as "info/<package>.list", with one absolute path per line.
    auto const list_of = [&](std::string const& package, std::vector<fs::path> const& paths) {
        std::string text;
        for (auto const& path : paths)
            text += path.string() + "\n";
        write_text(root / "info" / (package + ".list"), text);
    };
    // Lists the executable as "bin/tav-cbt" while the test asks about "usr/bin/tav-cbt". The two
    // are equal only once the link is resolved, so comparing the plain text would miss it.
    list_of("tav-cbt", { root / "usr", root / "usr/bin", root / "bin/tav-cbt", root / "usr/share/applications/velbo.tervanmirel.cbt.desktop" });
    // Names the folder that holds the executable but not the file itself, which must not count as
    // a match.
    list_of("tav-cbt-folders-only", { root / "usr", root / "usr/bin" });
    // Lists the very same executable under a name that no row asks for. The row for
    // "tav-cbt-other" would fail if all lists were searched instead of the one belonging to the
    // given package.
    list_of("another", { executable });

    struct Row {
        char const* name;
        fs::path executable;
        std::string package;
        std::string operating_system;
        // Kept apart from the keys because the two can disagree: in the Windows row the file is
        // listed, yet the keys stay those of the Windows build.
        bool packaged;
        std::vector<std::string> keys;
    };
    std::vector<std::string> const single { "linux-x86_64-appimage", "linux-x86_64" };
    // One key with no fallback. Adding "linux-x86_64" here would let a packaged copy pick up the
    // bare executable.
    std::vector<std::string> const deb { "linux-x86_64-deb" };
    Row const rows[] = {
        { "listed under the path it resolves to", executable, "tav-cbt", "linux", true, deb },
        { "a copy elsewhere with the same name", root / "opt/tav-cbt", "tav-cbt", "linux", false, single },
        { "only its folders listed", executable, "tav-cbt-folders-only", "linux", false, single },
        { "listed by a package other than ours", executable, "tav-cbt-other", "linux", false, single },
        { "no package database", executable, "tav-cbt-missing", "linux", false, single },
        { "executable unknown", fs::path(), "tav-cbt", "linux", false, single },
        { "the Windows build is never a Debian package, listed or not", executable, "tav-cbt", "windows", true, { "windows-x86_64-nsis", "windows-x86_64" } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        PackageDatabase const database { root / "info", row.package };
        // Starts from the build's default target; resolve_update_target then changes it for a
        // packaged Linux copy.
        auto build = row.operating_system == "linux" ? linux_update_target() : windows_update_target();
        auto const target = resolve_update_target(build, row.executable, database);
        EXPECT_EQ(is_installed_by_package(row.executable, database), row.packaged);
        EXPECT_EQ(platform_keys(target), row.keys);
    }
}

TEST(PackageInstall, EachRoadTakesOnlyItsOwnDownload)
{
    struct Row {
        char const* name;
        InstallerKind kind;
        bool offers_executable;
        bool offers_package;
        std::optional<std::string> url; // none: the check fails
    };
    Row const rows[] = {
        { "single file, both offered", InstallerKind::AppImage, true, true, "https://r.example/tav-cbt" },
        { "single file, only the package offered", InstallerKind::AppImage, false, true, std::nullopt },
        { "package, both offered", InstallerKind::Deb, true, true, "https://r.example/tav-cbt_1.0.3_amd64.deb" },
        { "package, only the executable offered", InstallerKind::Deb, true, false, std::nullopt },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // The installed version 1.0.2 is older than the 1.0.3 in the manifest, so an update is due
        // and the outcome depends only on the installer kind and the downloads on offer.
        UpdateCheckSettings settings { { "https://r.example/latest.json" }, "1.0.2", { "linux", "x86_64", row.kind }, Downgrades::Refused };
        auto const answer = manifest(row.offers_executable, row.offers_package);
        // Stands in for the network: whatever address is asked for, the answer is status 200 with
        // this row's manifest.
        auto update = check_for_update(settings, [&](std::string const&) -> Result<EndpointAnswer> { return EndpointAnswer { 200, answer }; });
        if (!row.url) {
            ASSERT_TRUE(update.is_error());
            EXPECT_NE(update.error().message.find("None of the fallback platforms"), std::string::npos) << update.error().message;
            continue;
        }
        ASSERT_FALSE(update.is_error()) << update.error().message;
        // Two layers are checked: the check itself succeeded, and it found an update to offer.
        ASSERT_TRUE(update.value().has_value());
        EXPECT_EQ(update.value()->download.url, *row.url);
    }
}

TEST(PackageInstall, OnlyADebianPackageIsHandedToThePackageTool)
{
    // Builds the start of an ar archive: the 8-byte magic, then a 60-byte member header whose name
    // field is padded with spaces to 16. The size field says 4, matching the "2.0\n" that follows.
    // Names longer than 16 would be cut by resize.
    auto const ar_member = [](std::string name) {
        name.resize(16, ' ');
        return std::string("!<arch>\n") + name + "0           0     0     100644  4         `\n2.0\n";
    };
    // GNU ar ends names with a slash, so both spellings must pass, while "debian-binaryx" shows
    // that a matching beginning is not enough. The row cut to 30 bytes still has the full name,
    // which ends at byte 24, but not the whole 68 bytes of magic and header.
    struct Row {
        char const* name;
        std::string bytes;
        bool package;
    };
    Row const rows[] = {
        { "as dpkg-deb writes it", ar_member("debian-binary"), true },
        { "as GNU ar writes names", ar_member("debian-binary/"), true },
        { "another archive", ar_member("data.tar.xz"), false },
        { "a longer first name", ar_member("debian-binaryx"), false },
        { "an executable", "\177ELF" + std::string(100, '\0'), false },
        { "cut short", ar_member("debian-binary").substr(0, 30), false },
        { "nothing", "", false },
    };
    Scratch scratch;
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const bytes = bytes_of(row.bytes);
        EXPECT_EQ(is_debian_package(bytes), row.package);
        auto prepared = prepare_package(bytes, "tav-cbt", "1.0.3", scratch.root());
        // Preparing must agree with is_debian_package: whatever that rejects may not reach the
        // disk as a package.
        ASSERT_EQ(prepared.is_error(), !row.package);
        if (prepared.is_error()) {
            EXPECT_NE(prepared.error().message.find("invalid updater binary format"), std::string::npos);
            continue;
        }
        EXPECT_EQ(prepared.value().path.filename(), "tav-cbt_1.0.3.deb");
        std::ifstream written(prepared.value().path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), row.bytes);
    }
    // The prepared package of each pass is destroyed when the pass ends, so by now the shared
    // scratch folder has to be empty again.
    EXPECT_TRUE(fs::is_empty(scratch.root())) << "each prepared package's folder went with it";

    // The first word of the configured tool becomes the program, the others its leading arguments,
    // and the package path goes last. An empty tool list leaves no program to run and is an error.
    auto command = package_install_command({ "pkexec", "apt-get", "install", "-y" }, "/tmp/x/tav-cbt_1.0.3.deb");
    ASSERT_FALSE(command.is_error());
    EXPECT_EQ(command.value().program, "pkexec");
    EXPECT_EQ(command.value().arguments, (std::vector<std::string> { "apt-get", "install", "-y", "/tmp/x/tav-cbt_1.0.3.deb" }));
    auto none = package_install_command({}, "/tmp/x/tav-cbt_1.0.3.deb");
    ASSERT_TRUE(none.is_error());
    EXPECT_NE(none.error().message.find("names no package tool"), std::string::npos);
}
