/*
 * Checks how a request path becomes a table entry and then served bytes with a content type. Most
 * tests run against the packed fixture table, and two of them compare what is served with the
 * files under CBT_FIXTURE_DIST, so the packed copy is held against its source. The two failure
 * tests build tiny tables by hand, because they need a lookup that misses even the index page and
 * an entry whose data cannot be unpacked. Percent decoding is tested apart from any table.
 */
#include "AssetRequest.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace Cbt;

namespace {

// The fixture build output packed into this test: see tests/fixtures/ui-build.
AssetTable const& table() { return packed_assets(); }

// The key and the type are separate expectations because they can come from different places: the
// key names the entry that was found, while the type may follow the path that was asked for.
struct ServeRow {
    char const* name;
    std::string_view path;
    std::string_view expected_key;
    std::string_view expected_type;
};

// "/missing.css" shows the split: no such entry exists, so the key falls back to "/index.html",
// yet the type is text/css because it follows the requested suffix.
// "/static/media/logo-as-txt.txt" goes the other way: its own entry is found, but the content
// makes it image/png despite the suffix.
ServeRow const serve_rows[] = {
    { "root", "/", "/index.html", "text/html" },
    { "empty path", "", "/index.html", "text/html" },
    { "the page itself", "/index.html", "/index.html", "text/html" },
    { "screen route", "/exam", "/index.html", "text/html" },
    { "screen route with id", "/my-results/6650f0a2c1d4", "/index.html", "text/html" },
    { "screen route with trailing slash", "/dashboard/", "/index.html", "text/html" },
    { "manifest", "/manifest.json", "/manifest.json", "application/json" },
    { "manifest with trailing slash", "/manifest.json/", "/manifest.json", "application/json" },
    { "stylesheet", "/static/css/main.5e6f7a8b.css", "/static/css/main.5e6f7a8b.css", "text/css" },
    { "encoded slashes", "/static%2Fcss%2Fmain.5e6f7a8b.css", "/static/css/main.5e6f7a8b.css", "text/css" },
    { "encoded letters", "/%61bout.html", "/about.html", "text/html" },
    { "script", "/static/js/main.1a2b3c4d.js", "/static/js/main.1a2b3c4d.js", "text/javascript" },
    { "woff2 font", "/static/media/KaTeX_Main-Regular.0123abcd.woff2", "/static/media/KaTeX_Main-Regular.0123abcd.woff2", "font/woff2" },
    { "woff font", "/static/media/KaTeX_Main-Regular.4567cdef.woff", "/static/media/KaTeX_Main-Regular.4567cdef.woff", "font/woff" },
    { "truetype font", "/static/media/KaTeX_Main-Regular.89ab0123.ttf", "/static/media/KaTeX_Main-Regular.89ab0123.ttf", "font/ttf" },
    { "icon", "/logoico.ico", "/logoico.ico", "image/vnd.microsoft.icon" },
    { "png", "/logo.png", "/logo.png", "image/png" },
    { "jpeg", "/static/media/homepage.0a1b2c3d.jpg", "/static/media/homepage.0a1b2c3d.jpg", "image/jpeg" },
    { "signature wins over suffix", "/static/media/logo-as-txt.txt", "/static/media/logo-as-txt.txt", "image/png" },
    { "text", "/robots.txt", "/robots.txt", "text/plain" },
    { "html suffix fallback", "/about", "/about.html", "text/html" },
    { "folder index fallback", "/guide", "/guide/index.html", "text/html" },
    { "folder index with trailing slash", "/guide/", "/guide/index.html", "text/html" },
    { "fallback typed by the requested suffix", "/missing.css", "/index.html", "text/css" },
};

// Paths that must never reach anything but a table key: they all end on the single page.
std::string_view const hostile_paths[] = {
    "/../../etc/passwd",
    "/%2e%2e/%2e%2e/etc/passwd",
    "/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd",
    "/static/css/%2e%2e/%2e%2e/robots.txt",
    "/..%2Findex.html",
    "/robots.txt%00",
    "/robots.txt%00.png",
    "/%00",
    "/%",
    "/%2",
    "/%zz",
    "/manifest.json%2F",
    "//",
    "///etc/passwd",
    "/C:%5Cwindows%5Cwin.ini",
    "/static/css/main.5e6f7a8b.css/..",
    "/\xff\xfe",
};

std::string file_text(std::filesystem::path const& path)
{
    // Binary mode keeps line endings as they are on disk, which the byte-for-byte comparisons
    // depend on. A file that cannot be opened gives an empty string, not an error.
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    return buffer.str();
}

}

TEST(AssetRequest, ServesTheEntryAndTypeOfEachPath)
{
    for (auto const& row : serve_rows) {
        SCOPED_TRACE(row.name);
        auto resolved = resolve_asset_request(table(), row.path);
        // A fatal assertion, since the next line reads through the pointer.
        ASSERT_NE(resolved.entry, nullptr);
        EXPECT_EQ(resolved.entry->key, row.expected_key);
        // Serving starts again from the raw path, so this also covers the lookup inside
        // serve_asset_request, not just the entry resolved above.
        auto served = serve_asset_request(table(), row.path);
        ASSERT_FALSE(served.is_error());
        EXPECT_EQ(served.value().content_type, row.expected_type);
    }
}

TEST(AssetRequest, HostilePathsGetOnlyTheSinglePage)
{
    // The expected page is read from disk rather than from the table, so a wrongly packed index
    // page cannot match itself.
    auto const page = file_text(std::filesystem::path(CBT_FIXTURE_DIST) / "index.html");
    for (auto path : hostile_paths) {
        SCOPED_TRACE(std::string(path));
        auto served = serve_asset_request(table(), path);
        ASSERT_FALSE(served.is_error());
        // Comparing the content, not just the absence of an error, shows that a path such as
        // "/robots.txt%00" got the page and not robots.txt.
        EXPECT_EQ(std::string(served.value().bytes.begin(), served.value().bytes.end()), page);
    }
    // 100,001 characters in one segment: length alone must not make the lookup fail or return no
    // entry.
    std::string const long_path = "/" + std::string(100000, 'a');
    EXPECT_EQ(resolve_asset_request(table(), long_path).entry->key, "/index.html");
}

TEST(AssetRequest, EveryFileOfTheBuildOutputIsServedByteForByte)
{
    // Counted during the walk and compared with the number of entries at the end, which would
    // reveal a packed entry that has no file on disk.
    std::size_t files = 0;
    for (auto const& item : std::filesystem::recursive_directory_iterator(CBT_FIXTURE_DIST)) {
        if (!item.is_regular_file())
            continue;
        ++files;
        // generic_string gives forward slashes on every platform, and the slash put in front
        // completes the key form: static/css/x.css becomes /static/css/x.css.
        std::string key = std::filesystem::relative(item.path(), CBT_FIXTURE_DIST).generic_string();
        key.insert(key.begin(), '/');
        SCOPED_TRACE(key);
        auto served = serve_asset_request(table(), key);
        ASSERT_FALSE(served.is_error());
        EXPECT_EQ(std::string(served.value().bytes.begin(), served.value().bytes.end()), file_text(item.path()));
    }
    // Every file, and nothing more.
    EXPECT_EQ(table().entries().size(), files);
}

TEST(AssetRequest, NotFoundWhenEvenTheSinglePageIsMissing)
{
    // The fields are key, offset, compressed size and unpacked size. This entry exists only so
    // that the table is not empty while the index page is absent.
    AssetEntry const entries[] = { { "/robots.txt", 0, 0, 0 } };
    // Zero marks a free slot, so each lookup stops at its first probe. "/exam" misses, and so does
    // the fallback to "/index.html", which leaves NotFound as the answer.
    std::uint32_t const slots[] = { 0, 0 };
    AssetTable const without_page({}, entries, slots);
    auto served = serve_asset_request(without_page, "/exam");
    ASSERT_TRUE(served.is_error());
    EXPECT_EQ(served.error().code, ErrorCode::NotFound);
}

TEST(AssetRequest, DamagedEntryIsAnErrorNotTruncatedBytes)
{
    std::uint8_t const blob[] = { 0x1b, 0x03, 0x00, 0xf8, 0x25, 0x00 };
    std::string_view const key = "/index.html";
    // The compressed range covers exactly the whole blob, so it is within bounds. The entry claims
    // 100 unpacked bytes, which this blob must not be reported as having delivered.
    AssetEntry const entries[] = { { key, 0, sizeof blob, 100 } };
    std::uint32_t slots[2] = {};
    // With two slots, the mask 1 picks the key's home slot. The stored value is the entry index
    // plus one, so 1 means entries[0]; the other slot stays 0, which means free.
    slots[asset_key_hash(key) & 1] = 1;
    AssetTable const damaged(blob, entries, slots);
    auto served = serve_asset_request(damaged, "/");
    EXPECT_TRUE(served.is_error());
}

TEST(AssetRequest, PercentDecoding)
{
    // The expected text is a std::string because the nul row needs an explicit length of 3; a
    // plain literal would end at the zero byte and compare as just "a".
    struct Row {
        char const* name;
        std::string_view input;
        std::string expected;
    } const rows[] = {
        { "plain", "/a/b", "/a/b" },
        { "slash", "%2F%2f", "//" },
        { "letter", "%41", "A" },
        { "nul", "a%00b", std::string("a\0b", 3) },
        { "lone percent", "%", "%" },
        { "one digit", "%4", "%4" },
        { "not hex", "%zz%4g", "%zz%4g" },
        { "percent before escape", "%%41", "%A" },
        { "escaped percent is not decoded twice", "%2541", "%41" },
    };
    // Decoding is a single pass from left to right, and a percent sign without two hex digits
    // after it is kept. In "%%41" the first sign is followed by "%4", so it stays and "%41"
    // becomes "A". In "%2541" the "%25" becomes "%", and the result "%41" is not looked at again.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(percent_decode(row.input), row.expected);
    }
}
