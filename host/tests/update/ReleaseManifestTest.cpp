/*
 * Checks how the text of a release manifest becomes a version, optional notes and date, and a
 * place to download from. parse_release_manifest accepts either one download at the top level or a
 * table of platforms. find_release_download then picks an entry using the keys that platform_keys
 * derives from the build's target. Size, nesting, field types and dates are tested at parsing,
 * before a download is chosen.
 */
#include "ReleaseManifest.h"
#include "UpdateTarget.h"

#include <gtest/gtest.h>

using namespace Cbt;

namespace {

// In a raw literal the \n in the notes reaches the JSON parser as an escape, which turns it into a
// real line break; the expected text in the test below has that line break.
constexpr std::string_view full_manifest = R"({
  "version": "1.0.3",
  "notes": "Faster saving.\nNew calculator keys.",
  "pub_date": "2026-12-01T09:30:00Z",
  "platforms": {
    "windows-x86_64-nsis": { "url": "https://releases.example/1.0.3/setup.exe", "signature": "c2lnLW5zaXM=" },
    "windows-x86_64": { "url": "https://releases.example/1.0.3/any.exe", "signature": "c2lnLWFueQ==" },
    "linux-x86_64": { "url": "https://releases.example/1.0.3/tav-cbt", "signature": "c2lnLWxpbnV4" }
  }
})";

}

TEST(ReleaseManifest, ReadsEveryField)
{
    auto const manifest = parse_release_manifest(full_manifest);
    ASSERT_FALSE(manifest.is_error()) << manifest.error().message;
    EXPECT_EQ(manifest.value().version_text, "1.0.3");
    EXPECT_EQ(manifest.value().notes, "Faster saving.\nNew calculator keys.");
    EXPECT_EQ(manifest.value().pub_date, "2026-12-01T09:30:00Z");
    ASSERT_TRUE(manifest.value().platforms);
    EXPECT_EQ(manifest.value().platforms->size(), 3u);
    // With a platforms table there is no top-level download; the two forms are held in separate
    // optional fields.
    EXPECT_FALSE(manifest.value().download);
    EXPECT_EQ(manifest.value().raw_json, nlohmann::json::parse(full_manifest));
}

TEST(ReleaseManifest, FieldRules)
{
    // Has the required fields and balanced brackets, with the 100 nested arrays in a field the
    // manifest does not use. Depth is thus the one thing wrong with it.
    std::string const deep = R"({"version":"1.0.3","url":"u","signature":"s","x":)" + std::string(100, '[') + std::string(100, ']') + "}";
    struct Row {
        char const* name;
        // A view, so the text built in deep has to outlive the table.
        std::string_view text;
        // Messages are compared in full, so rewording one in the parser means changing it here.
        // The date rows test the calendar too: 29 February exists in 2024 but not in 2025, and
        // second 60 is accepted as a leap second. A null optional field counts as absent, while a
        // wrong type is an error even for optional notes.
        std::string_view error; // empty: parses
    } const rows[] = {
        { "one download for every platform", R"({"version":"1.0.3","url":"https://r.example/a.exe","signature":"c2ln"})", "" },
        { "name stands in for version", R"({"name":"1.0.3","url":"https://r.example/a.exe","signature":"c2ln"})", "" },
        { "null optional fields", R"({"version":"1.0.3","notes":null,"pub_date":null,"url":"u","signature":"s"})", "" },
        { "pub_date with an offset and fraction", R"({"version":"1.0.3","pub_date":"2024-02-29T23:59:60.123+05:30","url":"u","signature":"s"})", "" },
        { "no version", R"({"url":"u","signature":"s"})", "the `version` field was not set on the updater response" },
        { "version not semantic", R"({"version":"1.0","url":"u","signature":"s"})", "\"1.0\" is not a semantic version" },
        { "version not text", R"({"version":103,"url":"u","signature":"s"})", "the `version` field of the updater response is not a text" },
        { "no url without platforms", R"({"version":"1.0.3","signature":"s"})", "the `url` field was not set on the updater response" },
        { "no signature without platforms", R"({"version":"1.0.3","url":"u"})", "the `signature` field was not set on the updater response" },
        { "pub_date not RFC 3339", R"({"version":"1.0.3","pub_date":"1 December 2026","url":"u","signature":"s"})", "the `pub_date` field of the updater response is not an RFC 3339 date-time: \"1 December 2026\"" },
        { "pub_date on a day that does not exist", R"({"version":"1.0.3","pub_date":"2025-02-29T00:00:00Z","url":"u","signature":"s"})", "the `pub_date` field of the updater response is not an RFC 3339 date-time: \"2025-02-29T00:00:00Z\"" },
        { "pub_date without a zone", R"({"version":"1.0.3","pub_date":"2026-12-01T09:30:00","url":"u","signature":"s"})", "the `pub_date` field of the updater response is not an RFC 3339 date-time: \"2026-12-01T09:30:00\"" },
        { "notes not text", R"({"version":"1.0.3","notes":["a"],"url":"u","signature":"s"})", "the `notes` field of the updater response is not a text" },
        { "platforms not an object", R"({"version":"1.0.3","platforms":[]})", "the `platforms` field of the updater response is not an object" },
        { "platform without signature", R"({"version":"1.0.3","platforms":{"windows-x86_64":{"url":"u"}}})", "the `platforms.windows-x86_64.signature` field was not set on the updater response" },
        { "not an object", R"(["1.0.3"])", "the updater response is not a JSON object" },
        { "not JSON", R"({"version":)", "the updater response is not valid JSON" },
        { "nested too deeply", deep, "the updater response is nested too deeply" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const manifest = parse_release_manifest(row.text);
        if (row.error.empty()) {
            EXPECT_FALSE(manifest.is_error()) << manifest.error().message;
        } else {
            ASSERT_TRUE(manifest.is_error());
            EXPECT_EQ(manifest.error().message, row.error);
        }
    }
}

TEST(ReleaseManifest, OversizeTextIsRefusedBeforeParsing)
{
    // Apart from its length this is a valid manifest. The notes alone fill the limit, and the text
    // around them takes the total past it, so only the size check can refuse it.
    std::string text = R"({"version":"1.0.3","url":"u","signature":"s","notes":")";
    text += std::string(max_release_manifest_size, 'x');
    text += "\"}";
    auto const manifest = parse_release_manifest(text);
    ASSERT_TRUE(manifest.is_error());
    EXPECT_EQ(manifest.error().code, ErrorCode::Refused);
    EXPECT_EQ(manifest.error().message, "the updater response is larger than 1048576 bytes");
}

TEST(ReleaseManifest, PlatformKeysOfEachBuild)
{
    // The order matters: the key naming the installer kind comes first and the general one after
    // it, as lookup takes the first match.
    EXPECT_EQ(platform_keys(windows_update_target()), (std::vector<std::string> { "windows-x86_64-nsis", "windows-x86_64" }));
    EXPECT_EQ(platform_keys(linux_update_target()), (std::vector<std::string> { "linux-x86_64-appimage", "linux-x86_64" }));
    EXPECT_EQ(platform_keys({ "windows", "x86_64", InstallerKind::Msi }).front(), "windows-x86_64-msi");
}

TEST(ReleaseManifest, DownloadIsTheFirstPlatformKeyFound)
{
    // Builds and parses a manifest with one entry per key. The address ends in the key, so the
    // result shows which entry was taken. JSON objects here are sorted by name, so the order in a
    // row has no effect; preference must come from platform_keys.
    auto platforms = [](std::vector<std::string> const& keys) {
        nlohmann::json manifest = { { "version", "1.0.3" }, { "platforms", nlohmann::json::object() } };
        for (auto const& key : keys)
            manifest["platforms"][key] = { { "url", "https://r.example/" + key }, { "signature", "s" } };
        return parse_release_manifest(manifest.dump()).release_value();
    };
    struct Row {
        char const* name;
        UpdateTarget target;
        std::vector<std::string> keys;
        std::string_view url; // empty: none found
    } const rows[] = {
        { "installer kind first", windows_update_target(), { "windows-x86_64", "windows-x86_64-nsis" }, "https://r.example/windows-x86_64-nsis" },
        { "falls back to os and processor", windows_update_target(), { "windows-x86_64", "linux-x86_64" }, "https://r.example/windows-x86_64" },
        { "neither key", windows_update_target(), { "windows-aarch64", "linux-x86_64" }, "" },
        { "linux appimage first", linux_update_target(), { "linux-x86_64", "linux-x86_64-appimage" }, "https://r.example/linux-x86_64-appimage" },
        { "linux fallback", linux_update_target(), { "windows-x86_64-nsis", "linux-x86_64" }, "https://r.example/linux-x86_64" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const keys = platform_keys(row.target);
        auto const download = find_release_download(platforms(row.keys), keys);
        if (row.url.empty()) {
            ASSERT_TRUE(download.is_error());
            // The message lists the keys that were tried, in order. It is written out for the
            // Windows target, so a failing row for another target would need its own text.
            EXPECT_EQ(download.error().message, "None of the fallback platforms `windows-x86_64-nsis` `windows-x86_64` were found in the response `platforms` object");
        } else {
            ASSERT_FALSE(download.is_error()) << download.error().message;
            EXPECT_EQ(download.value().url, row.url);
        }
    }

    // A manifest without platforms offers its one download to any target, so the keys are not
    // needed to find it.
    auto const single = parse_release_manifest(R"({"version":"1.0.3","url":"https://r.example/one","signature":"s"})").release_value();
    auto const keys = platform_keys(windows_update_target());
    EXPECT_EQ(find_release_download(single, keys).value().url, "https://r.example/one");
}
