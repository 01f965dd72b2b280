#pragma once

#include "AssetTable.h"
#include "Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Cbt {

// Decodes every "%XY" with two hex digits; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view);

struct ResolvedAsset {
    AssetEntry const* entry { nullptr };
    // The path as asked for, after trimming and decoding. A fallback is typed by this path, so a
    // screen route with no suffix is served as a page.
    std::string requested_path;
};

// Maps the path of a request for the app origin to a table entry: one trailing "/" removed,
// percent-decoded, then the exact key, the key + ".html", the key + "/index.html" and finally
// "/index.html". Only table keys are ever consulted, so no path can reach a file on disk.
ResolvedAsset resolve_asset_request(AssetTable const&, std::string_view path);

struct ServedAsset {
    std::vector<std::uint8_t> bytes;
    std::string_view content_type;
};

// Resolves and decompresses on every request: nothing is kept decoded between requests.
Result<ServedAsset> serve_asset_request(AssetTable const&, std::string_view path);

}
