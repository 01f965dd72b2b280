/*
 * Feeds archive bytes to `extract_zip` and checks both its result and what reached the disk.
 * `ZipBuilder` makes the archives in memory, and a `Sandbox` supplies an empty target folder
 * nested in a temporary one, where stray files can be found. The table-driven tests make a new
 * `Sandbox` for each row, so files left by one case cannot influence the next. Refusals are
 * compared by their full message, except for damaged archives, where being an error is enough.
 */
#include "ZipExtraction.h"
#include "TemporaryFolder.h"
#include "ZipBuilder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace Cbt;
namespace fs = std::filesystem;

namespace {

std::string read_file(fs::path const& path)
{
    // A file that cannot be opened reads as an empty string, so a missing file fails the
    // comparisons with non-empty text below.
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// A private parent holding the extraction folder, so that anything written beside or above the
// extraction folder can be seen.
struct Sandbox {
    TemporaryFolder parent = TemporaryFolder::create(fs::temp_directory_path(), "cbt-zip-test-").release_value();
    // Built from `parent`, which therefore has to be declared first. The two levels above `out`
    // keep short climbs inside the temporary folder: `../evil.exe` would land in `a/b`, where the
    // scan finds it.
    fs::path target = parent.path() / "a" / "b" / "out";

    Sandbox() { fs::create_directories(target); }

    std::vector<std::string> everything_outside_target() const
    {
        std::vector<std::string> found;
        for (auto const& entry : fs::recursive_directory_iterator(parent.path())) {
            auto const relative = fs::relative(entry.path(), parent.path()).string();
            // The three folders leading to the target are expected. The slash after `out` matters:
            // a sibling such as `a/b/outside.txt` is still reported.
            if (relative != "a" && relative != "a/b" && relative != "a/b/out" && !relative.starts_with("a/b/out/"))
                found.push_back(relative);
        }
        return found;
    }
};

}

TEST(ZipExtraction, UnpacksFilesAndFoldersInArchiveOrder)
{
    auto const bytes = ZipBuilder()
                           .file("readme.txt", "read me")
                           .folder("bin/")
                           .file("bin/setup.exe", "MZ setup", S_IFREG | 0755)
                           .file("docs\\notes.txt", "windows separator")
                           .bytes();
    Sandbox sandbox;
    auto const extracted = extract_zip(bytes, sandbox.target);
    ASSERT_FALSE(extracted.is_error()) << extracted.error().message;
    // The folder entry `bin/` is not among the reported paths, and the backslash in
    // `docs\notes.txt` has become a folder separator.
    EXPECT_EQ(extracted.value().paths, (std::vector<fs::path> { sandbox.target / "readme.txt", sandbox.target / "bin/setup.exe", sandbox.target / "docs/notes.txt" }));
    EXPECT_EQ(read_file(sandbox.target / "bin/setup.exe"), "MZ setup");
    EXPECT_EQ(read_file(sandbox.target / "docs/notes.txt"), "windows separator");
    // The modes stored in the archive must survive: 0755 gives the owner the execute bit, 0644
    // does not.
    EXPECT_NE(fs::status(sandbox.target / "bin/setup.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::status(sandbox.target / "readme.txt").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST(ZipExtraction, NeverWritesOutsideItsFolder)
{
    struct Row {
        char const* name;
        std::string entry;
    } const rows[] = {
        { "parent folder", "../evil.exe" },
        { "parent folder deeper", "x/../../evil.exe" },
        { "parent folder with backslashes", "x\\..\\..\\evil.exe" },
        { "absolute", "/tmp/evil.exe" },
        { "absolute with a backslash", "\\evil.exe" },
        { "drive letter", "C:\\evil.exe" },
        { "drive-relative", "C:evil.exe" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // The harmless entry comes first, so the bad one is not simply the first thing the
        // extraction meets.
        auto const bytes = ZipBuilder().file("good.txt", "fine").file(row.entry, "MZ evil").bytes();
        Sandbox sandbox;
        auto const extracted = extract_zip(bytes, sandbox.target);
        ASSERT_TRUE(extracted.is_error());
        EXPECT_EQ(extracted.error().message, "the update archive's entry \"" + row.entry + "\" leaves the folder it is unpacked into");
        EXPECT_EQ(sandbox.everything_outside_target(), std::vector<std::string> {});
    }
}

TEST(ZipExtraction, SymbolicLinksAreRefused)
{
    // A link followed by a file written "through" it is the classic way out of the folder.
    auto const bytes = ZipBuilder().symbolic_link("up", "..").file("up/evil.exe", "MZ evil").bytes();
    Sandbox sandbox;
    auto const extracted = extract_zip(bytes, sandbox.target);
    ASSERT_TRUE(extracted.is_error());
    EXPECT_EQ(extracted.error().message, "the update archive's entry \"up\" is a symbolic link");
    // `symlink_status` looks at the link itself. Following it would examine `..` instead of what
    // was created under the name `up`.
    EXPECT_FALSE(fs::exists(fs::symlink_status(sandbox.target / "up")));
    EXPECT_EQ(sandbox.everything_outside_target(), std::vector<std::string> {});
}

TEST(ZipExtraction, EntryAndSizeLimits)
{
    auto const three = ZipBuilder().file("a", "1").file("b", "2").file("c", "3").bytes();
    // Compresses to a few hundred bytes: the declared size is what gives it away.
    auto const bomb = ZipBuilder().file("zeros.bin", std::string(1024 * 1024, '\0')).bytes();
    // The archive itself is well below the 65536-byte limit used for it, so only its unpacked size
    // of 1048576 bytes can exceed that limit.
    ASSERT_LT(bomb.size(), 16u * 1024);

    // `limits` holds the entry count, then the total unpacked bytes, and reaching a limit is
    // allowed: three one-byte files pass with { 3, 3 } but fail with 2 in either place. An empty
    // `error` marks the row that must succeed.
    struct Row {
        char const* name;
        std::vector<std::uint8_t> bytes;
        ZipLimits limits;
        std::string_view error;
    } const rows[] = {
        { "within both", three, { 3, 3 }, "" },
        { "one entry too many", three, { 2, 100 }, "the update archive has more than 2 entries" },
        { "one byte too many", three, { 3, 2 }, "the update archive unpacks to more than 2 bytes" },
        { "compression bomb", bomb, { 10, 64 * 1024 }, "the update archive unpacks to more than 65536 bytes" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Sandbox sandbox;
        auto const extracted = extract_zip(row.bytes, sandbox.target, row.limits);
        if (row.error.empty()) {
            // The streamed message is evaluated only when the expectation fails, so `error()` is
            // not called on a success.
            EXPECT_FALSE(extracted.is_error()) << extracted.error().message;
        } else {
            ASSERT_TRUE(extracted.is_error());
            EXPECT_EQ(extracted.error().message, row.error);
        }
    }
}

TEST(ZipExtraction, DamagedArchivesAreRefused)
{
    auto bytes = ZipBuilder().file("setup.exe", std::string(4096, 'M')).bytes();
    Sandbox sandbox;
    // A ZIP reader finds the entries through a record at the end of the archive, which this cut
    // removes.
    EXPECT_TRUE(extract_zip(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 100), sandbox.target).is_error());
    std::vector<std::uint8_t> const not_zip = { 'M', 'Z', 0, 0 };
    EXPECT_TRUE(extract_zip(not_zip, sandbox.target).is_error());
}
