#pragma once

#include "Result.h"
#include "SemanticVersion.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Cbt {

// Larger answers are refused before they are parsed: a manifest is a few kilobytes of text.
inline constexpr std::size_t max_release_manifest_size = 1024 * 1024;

struct ReleaseDownload {
    std::string url;
    // Base64 of a whole minisign signature file.
    std::string signature;
};

// "latest.json", as published with each release.
struct ReleaseManifest {
    SemanticVersion version;
    std::string version_text;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    // When absent, `download` is the one download for every platform.
    std::optional<std::vector<std::pair<std::string, ReleaseDownload>>> platforms;
    std::optional<ReleaseDownload> download;
    nlohmann::json raw_json;
};

// Parses the text of a release manifest; refuses oversize text, a field of the wrong type, a
// version that is not a semantic version and a `pub_date` that is not an RFC 3339 date-time.
Result<ReleaseManifest> parse_release_manifest(std::string_view text);
Result<ReleaseManifest> parse_release_manifest_json(nlohmann::json const&);

// The download for this computer: the manifest's own when it has no `platforms`, else the first
// of `keys` that `platforms` holds.
Result<ReleaseDownload> find_release_download(ReleaseManifest const&, std::span<std::string const> keys);

// "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)" with real calendar days.
bool is_rfc3339_date_time(std::string_view);

}
