/*
 * Checks how a content type is chosen, first from the leading bytes together with the path and
 * then from the path's suffix alone. content_type_for must prefer a known signature and turn to
 * the suffix when the bytes match none, while content_type_by_suffix treats a path without a
 * suffix as a page.
 */
#include "ContentType.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Cbt;

namespace {

// Copies by the string's length, so zero bytes inside a signature survive.
std::vector<std::uint8_t> bytes(std::string const& text) { return { text.begin(), text.end() }; }

}

TEST(ContentType, TheBytesSignatureWinsOverTheSuffix)
{
    // Rows that begin with a zero byte pass a length of 6, since a bare literal would arrive
    // empty. The two icon rows differ in the fifth byte, the image count: 4 is accepted as an
    // icon, while 0 leaves the decision to the suffix, here .js.
    struct Row {
        char const* name;
        std::string bytes;
        std::string_view path;
        std::string_view expected;
    } const rows[] = {
        { "png", "\x89PNG\r\n\x1a\n....", "/a.txt", "image/png" },
        { "jpeg", "\xff\xd8\xff\xe0", "/a.css", "image/jpeg" },
        { "icon", std::string("\0\0\1\0\4\0", 6), "/logoico", "image/vnd.microsoft.icon" },
        { "icon with no images is not an icon", std::string("\0\0\1\0\0\0", 6), "/a.js", "text/javascript" },
        { "woff2", "wOF2\0\1", "/f", "font/woff2" },
        { "woff", "wOFF\0\1", "/f.bin", "font/woff" },
        { "truetype", std::string("\0\1\0\0\0\x0c", 6), "/f.css", "font/ttf" },
        { "truetype, apple tag", "true\0\x0c", "/f", "font/ttf" },
        { "text by suffix", "body{}", "/static/css/main.css", "text/css" },
        { "short bytes fall back to the suffix", "\x89P", "/x.png", "image/png" },
        { "empty bytes", "", "/robots.txt", "text/plain" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(content_type_for(bytes(row.bytes), row.path), row.expected);
    }
}

TEST(ContentType, SuffixOfTheRequestedPath)
{
    // The suffix is taken from the last segment and after its last dot: "/static.v2/route" has
    // none and counts as a page, while "main.js.map" is typed by .map. Letter case is ignored. An
    // unknown suffix gives application/octet-stream, unlike a missing one, which gives text/html.
    struct Row {
        std::string_view path;
        std::string_view expected;
    } const rows[] = {
        { "/static/css/main.5e6f7a8b.css", "text/css" },
        { "/index.html", "text/html" },
        { "/static/js/main-Dx8k.js", "text/javascript" },
        { "/chunk.mjs", "text/javascript" },
        { "/manifest.json", "application/json" },
        { "/asset-manifest.json", "application/json" },
        { "/logo.svg", "image/svg+xml" },
        { "/robots.txt", "text/plain" },
        { "/logoico.ico", "image/vnd.microsoft.icon" },
        { "/LOGO.ICO", "image/vnd.microsoft.icon" },
        { "/exam", "text/html" },
        { "/my-results/6650f0a2", "text/html" },
        { "", "text/html" },
        { "/static.v2/route", "text/html" },
        { "/static/js/main.js.map", "application/json" },
        { "/file.unknownsuffix", "application/octet-stream" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.path));
        EXPECT_EQ(content_type_by_suffix(row.path), row.expected);
    }
}
