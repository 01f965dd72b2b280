#pragma once

#include "ReleaseManifest.h"
#include "Result.h"
#include "SemanticVersion.h"
#include "UpdateTarget.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Cbt {

// What an endpoint answered; the transport (and its redirects) is the caller's business.
struct EndpointAnswer {
    long status { 0 };
    std::string body;
};

// Sends the check's GET to one address. An error means the request failed outright (no network,
// name not found, TLS failure).
using EndpointFetch = std::function<Result<EndpointAnswer>(std::string const& url)>;

enum class Downgrades {
    Refused,
    Allowed,
};

struct UpdateCheckSettings {
    std::vector<std::string> endpoints;
    std::string current_version;
    UpdateTarget target;
    Downgrades downgrades { Downgrades::Refused };
};

// A release newer than the running copy, with the download chosen for this computer.
struct UpdateRecord {
    std::string current_version;
    std::string version;
    std::optional<std::string> date;
    std::optional<std::string> body;
    nlohmann::json raw_json;
    ReleaseDownload download;

    // The answer the page receives, under the handle the host keeps the record by.
    nlohmann::json to_json(std::uint64_t rid) const;
};

// Fills "{{current_version}}", "{{target}}", "{{arch}}" and "{{bundle_type}}" in an endpoint
// address, and their percent-encoded forms ("%7B%7Bcurrent_version%7D%7D").
std::string fill_endpoint_placeholders(std::string_view endpoint, std::string_view current_version, UpdateTarget const&);

// The decision for one endpoint's answer.
struct EndpointOutcome {
    enum class Kind {
        NoUpdate, // 204: nothing newer, stop asking
        Manifest, // a release manifest was read
        Failed, // the answer's body is not a release manifest; remember why
        NextEndpoint, // not a success; try the next endpoint without remembering anything
    };
    Kind kind { Kind::NextEndpoint };
    std::optional<ReleaseManifest> manifest;
    std::optional<Error> error;
};
EndpointOutcome read_endpoint_answer(EndpointAnswer const&);

// Whether `manifest` is an update for `current_version`: strictly higher in precedence, or
// merely different when downgrades are allowed. The record's download is chosen for `target`.
Result<std::optional<UpdateRecord>> decide_update(ReleaseManifest const&, std::string_view current_version, UpdateTarget const&, Downgrades);

// The whole check: asks each endpoint in turn until one gives 204 or a release manifest, then
// decides. Fails with the last remembered error, or with "Could not fetch a valid release JSON
// from the remote" when no endpoint gave a manifest.
Result<std::optional<UpdateRecord>> check_for_update(UpdateCheckSettings const&, EndpointFetch const&);

}
