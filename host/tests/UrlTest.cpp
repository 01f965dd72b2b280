/*
 * Runs three address helpers over tables of literal URLs: one gives the origin, one cuts out the
 * path, and one decides whether an address may be opened outside the application. Rows share no
 * state, and SCOPED_TRACE adds the row's address to a failure, so one loop can report several
 * broken rows.
 */
#include "Url.h"

#include <gtest/gtest.h>

using namespace Cbt;

TEST(Url, OriginOfAnAddress)
{
    // Scheme and host come back in lower case with the port kept. User information, a backslash,
    // or a missing scheme or host gives nullopt. The longer host "localhost.example.com" must not
    // be shortened to "localhost".
    struct Row {
        std::string_view url;
        std::optional<std::string> expected;
    } const rows[] = {
        { "cbt://localhost/index.html", "cbt://localhost" },
        { "cbt://localhost", "cbt://localhost" },
        { "CBT://LocalHost/exam?x=1#y", "cbt://localhost" },
        { "cbt://localhost.example.com/", "cbt://localhost.example.com" },
        { "cbt://localhost:8080/", "cbt://localhost:8080" },
        { "cbt://user@localhost/", std::nullopt },
        { "cbt://evil.example\\@localhost/", std::nullopt },
        { "https://example.org:8443/a", "https://example.org:8443" },
        { "about:blank", std::nullopt },
        { "data:text/html,<p>", std::nullopt },
        { "file:///etc/passwd", std::nullopt },
        { "", std::nullopt },
        { "localhost/index.html", std::nullopt },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.url));
        EXPECT_EQ(url_origin(row.url), row.expected);
    }
}

TEST(Url, PathStaysEncodedWithoutQueryOrFragment)
{
    struct Row {
        std::string_view url;
        std::string_view expected;
    } const rows[] = {
        { "cbt://localhost/static%2Fcss/a.css?v=1#top", "/static%2Fcss/a.css" },
        { "cbt://localhost/", "/" },
        { "cbt://localhost", "" },
        { "cbt://localhost?x=/y", "" },
        { "cbt://localhost/my-results/42", "/my-results/42" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.url));
        EXPECT_EQ(url_path(row.url), row.expected);
    }
}

TEST(Url, OnlyWebMailAndPhoneAddressesAreOpenedOutside)
{
    // An accepted scheme is not enough: web addresses need a host after "//", and a space or line
    // break anywhere refuses the address.
    struct Row {
        std::string_view url;
        bool expected;
    } const rows[] = {
        { "https://example.org/help", true },
        { "HTTP://example.org", true },
        { "mailto:office@school.example", true },
        { "tel:+441234567", true },
        { "ftp://files.example.org/a", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "cbt://localhost/exam", false },
        { "data:text/html,hi", false },
        { "https:no-authority", false },
        { "https://", false },
        { "https://example.org/a b", false },
        { "https://example.org/\n--flag", false },
        { "", false },
        { "mailto", false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.url));
        EXPECT_EQ(is_openable_external_url(row.url), row.expected);
    }
}
