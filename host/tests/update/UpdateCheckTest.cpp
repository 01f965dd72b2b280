/*
 * Checks how an update is chosen from release manifests, without any network. A fake fetch
 * function answers by address and logs each address it is asked for, so the tests can see both the
 * outcome of a check and how far it went through the endpoints. The settings helper fixes the
 * current version at 1.0.2, and the manifests in the tables are older, equal or newer than that.
 * The last test covers the placeholders in endpoint addresses.
 */
#include "UpdateCheck.h"

#include <gtest/gtest.h>
#include <map>

using namespace Cbt;

namespace {

// The version is pasted in without escaping, so it must hold no quote or backslash. The one
// platform entry is for the Windows target, which is the target settings() chooses.
std::string manifest_with_version(std::string_view version)
{
    return R"({"version":")" + std::string(version) + R"(","notes":"Notes","pub_date":"2026-12-01T09:30:00Z","platforms":{"windows-x86_64-nsis":{"url":"https://r.example/setup.exe","signature":"c2ln"}}})";
}

// Answers by address; an address it does not know fails outright, as an unreachable host does.
struct FakeEndpoints {
    std::map<std::string, Result<EndpointAnswer>> answers;
    std::vector<std::string> asked;

    EndpointFetch fetch()
    {
        // The function keeps a pointer to this object, so the object must outlive the check that
        // uses it. The address is logged before the lookup, so unreachable endpoints count as
        // asked too.
        return [this](std::string const& url) -> Result<EndpointAnswer> {
            asked.push_back(url);
            auto const it = answers.find(url);
            if (it == answers.end())
                return Error::unavailable("could not resolve host");
            return it->second;
        };
    }
};

UpdateCheckSettings settings(std::vector<std::string> endpoints)
{
    return { std::move(endpoints), "1.0.2", windows_update_target(), Downgrades::Refused };
}

}

TEST(UpdateCheck, VersionDecision)
{
    // Measured against the current 1.0.2. 1.0.2-beta ranks below it and 1.0.2+rebuild ranks equal,
    // so neither is offered. Allowing downgrades lets 1.0.1 through, but an equal version is still
    // no update.
    struct Row {
        std::string_view version;
        Downgrades downgrades;
        bool update;
    } const rows[] = {
        { "1.0.3", Downgrades::Refused, true },
        { "1.1.0-rc.1", Downgrades::Refused, true },
        { "1.0.2", Downgrades::Refused, false },
        { "1.0.2+rebuild", Downgrades::Refused, false },
        { "1.0.2-beta", Downgrades::Refused, false },
        { "1.0.1", Downgrades::Refused, false },
        { "1.0.1", Downgrades::Allowed, true },
        { "1.0.2", Downgrades::Allowed, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.version) + (row.downgrades == Downgrades::Allowed ? " allowing downgrades" : ""));
        FakeEndpoints endpoints;
        endpoints.answers.emplace("https://r.example/latest.json", EndpointAnswer { 200, manifest_with_version(row.version) });
        auto s = settings({ "https://r.example/latest.json" });
        s.downgrades = row.downgrades;
        auto const record = check_for_update(s, endpoints.fetch());
        ASSERT_FALSE(record.is_error()) << record.error().message;
        // Having no update is a success with an empty value, not an error.
        EXPECT_EQ(record.value().has_value(), row.update);
    }
}

TEST(UpdateCheck, RecordCarriesTheReleaseAndItsDownload)
{
    FakeEndpoints endpoints;
    auto const body = manifest_with_version("1.0.3");
    endpoints.answers.emplace("https://r.example/latest.json", EndpointAnswer { 200, body });
    auto const record = check_for_update(settings({ "https://r.example/latest.json" }), endpoints.fetch());
    ASSERT_FALSE(record.is_error()) << record.error().message;
    ASSERT_TRUE(record.value());
    EXPECT_EQ(record.value()->download.url, "https://r.example/setup.exe");
    EXPECT_EQ(record.value()->download.signature, "c2ln");
    // The rid is whatever number the caller passes in, and rawJson carries the whole parsed
    // manifest, including fields the record does not use itself.
    EXPECT_EQ(record.value()->to_json(7), (nlohmann::json {
                                              { "rid", 7 },
                                              { "currentVersion", "1.0.2" },
                                              { "version", "1.0.3" },
                                              { "date", "2026-12-01T09:30:00Z" },
                                              { "body", "Notes" },
                                              { "rawJson", nlohmann::json::parse(body) },
                                          }));

    // A manifest may also name its download at the top level, without a platforms object. Notes
    // and a date that are left out appear as null in the JSON, so the keys are still there for the
    // reader.
    FakeEndpoints bare;
    bare.answers.emplace("https://r.example/latest.json", EndpointAnswer { 200, R"({"version":"1.0.3","url":"https://r.example/a.exe","signature":"c2ln"})" });
    auto const plain = check_for_update(settings({ "https://r.example/latest.json" }), bare.fetch());
    ASSERT_TRUE(!plain.is_error() && plain.value());
    EXPECT_EQ(plain.value()->to_json(1)["date"], nullptr);
    EXPECT_EQ(plain.value()->to_json(1)["body"], nullptr);
}

TEST(UpdateCheck, EndpointLoop)
{
    std::string const a = "https://a.example/latest.json";
    std::string const b = "https://b.example/latest.json";
    auto const good = EndpointAnswer { 200, manifest_with_version("1.0.3") };
    auto const older = EndpointAnswer { 200, manifest_with_version("1.0.1") };
    // Has a newer version and an address but no signature, so it fails as a manifest although the
    // server answered 200.
    auto const unsigned_manifest = EndpointAnswer { 200, R"({"version":"1.0.3","url":"https://r.example/a.exe"})" };

    // Endpoint a is asked before b, and an address a row leaves out acts as an unreachable host.
    // The loop ends at a 204 or at the first manifest that parses, even if that one is older than
    // 1.0.2 or lacks the platform. When no endpoint gives a manifest, a parse or request error
    // from a is reported even though b then answers with a bad status; bad statuses alone give the
    // general message.
    struct Row {
        char const* name;
        std::vector<std::pair<std::string, Result<EndpointAnswer>>> answers;
        std::string_view outcome; // "update", "none", or the error text
        // How many endpoints were asked before the loop ended; 1 means that b was never reached.
        std::size_t asked;
    } const rows[] = {
        { "204 stops at once", { { a, EndpointAnswer { 204, "" } }, { b, good } }, "none", 1 },
        { "a manifest stops the loop", { { a, good }, { b, good } }, "update", 1 },
        { "an older manifest is kept and gives none", { { a, older }, { b, good } }, "none", 1 },
        { "not a success tries the next", { { a, EndpointAnswer { 503, "" } }, { b, good } }, "update", 2 },
        { "a failed request tries the next", { { b, good } }, "update", 2 },
        { "a later manifest outweighs an earlier bad one", { { a, unsigned_manifest }, { b, good } }, "update", 2 },
        { "a parse error is the check's error", { { a, unsigned_manifest }, { b, EndpointAnswer { 404, "" } } }, "the `signature` field was not set on the updater response", 2 },
        { "a failed request is the check's error", { { b, EndpointAnswer { 500, "" } } }, "could not resolve host", 2 },
        { "nothing but failures", { { a, EndpointAnswer { 404, "" } }, { b, EndpointAnswer { 302, "" } } }, "Could not fetch a valid release JSON from the remote", 2 },
        { "platform not in the manifest", { { a, EndpointAnswer { 200, R"({"version":"1.0.3","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})" } } }, "None of the fallback platforms `windows-x86_64-nsis` `windows-x86_64` were found in the response `platforms` object", 1 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        FakeEndpoints endpoints;
        for (auto const& [url, answer] : row.answers)
            endpoints.answers.emplace(url, answer);
        auto const record = check_for_update(settings({ a, b }), endpoints.fetch());
        if (row.outcome == "update" || row.outcome == "none") {
            ASSERT_FALSE(record.is_error()) << record.error().message;
            EXPECT_EQ(record.value().has_value(), row.outcome == "update");
        } else {
            ASSERT_TRUE(record.is_error());
            EXPECT_EQ(record.error().message, row.outcome);
        }
        // The outcome alone would not show a needless request: with a 204 from a, asking b as well
        // has to fail the row.
        EXPECT_EQ(endpoints.asked.size(), row.asked);
    }
}

TEST(UpdateCheck, EndpointPlaceholdersAreFilled)
{
    // The target placeholder gives system and processor together, windows-x86_64, while arch gives
    // the processor alone and bundle_type the kind of installer.
    EXPECT_EQ(fill_endpoint_placeholders("https://r.example/{{target}}/{{arch}}/{{current_version}}?kind={{bundle_type}}", "1.0.2", windows_update_target()),
        "https://r.example/windows-x86_64/x86_64/1.0.2?kind=nsis");
    // Braces that were percent-encoded as %7B and %7D are recognised as well, and both forms may
    // stand in one address.
    EXPECT_EQ(fill_endpoint_placeholders("https://r.example/%7B%7Bcurrent_version%7D%7D/{{current_version}}", "1.0.2", linux_update_target()),
        "https://r.example/1.0.2/1.0.2");
    // An address without placeholders has to come back unchanged.
    EXPECT_EQ(fill_endpoint_placeholders("https://r.example/releases/latest/download/latest.json", "1.0.2", windows_update_target()),
        "https://r.example/releases/latest/download/latest.json");
}
