/*
 * Turns a request path into the bytes and content type of a packed asset. serve_asset_request runs
 * the chain: the path is trimmed and decoded, tried against the table under several keys, and the
 * entry found is decompressed and typed. A failed decompression ends the chain with an error, as
 * does a lookup without an entry.
 */
#include "AssetRequest.h"

#include "Brotli.h"
#include "ContentType.h"

namespace Cbt {

namespace {

    // Gives 0 to 15, or -1 for a character that is no hex digit.
    int hex_value(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

}

std::string percent_decode(std::string_view input)
{
    std::string output;
    output.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Two characters must follow the "%". In "%41", i + 2 is 2, below the size 3, and 4 * 16 +
        // 1 gives 65, "A"; a "%4" at the end is copied as it is.
        if (input[i] == '%' && i + 2 < input.size()) {
            int const high = hex_value(input[i + 1]);
            int const low = hex_value(input[i + 2]);
            if (high >= 0 && low >= 0) {
                output.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        output.push_back(input[i]);
    }
    return output;
}

ResolvedAsset resolve_asset_request(AssetTable const& table, std::string_view path)
{
    if (path.ends_with('/'))
        path.remove_suffix(1);
    // Trimming comes before decoding, so an encoded "%2F" at the end is kept. The path "/" is
    // empty by now and becomes "index.html".
    std::string decoded = percent_decode(path);
    if (decoded.empty())
        decoded = "index.html";
    else if (decoded.front() == '/')
        decoded.erase(0, 1);

    std::string const key = "/" + decoded;
    for (std::string const& candidate : { key, key + ".html", key + "/index.html", std::string("/index.html") }) {
        if (auto const* entry = table.find(candidate))
            return { entry, std::move(decoded) };
    }
    return { nullptr, std::move(decoded) };
}

Result<ServedAsset> serve_asset_request(AssetTable const& table, std::string_view path)
{
    auto resolved = resolve_asset_request(table, path);
    if (!resolved.entry)
        return Error::not_found("not found");
    auto bytes = TRY(brotli_decompress(table.compressed_bytes(*resolved.entry), resolved.entry->size));
    // The signature check reads the bytes, so the type must be found before they are moved into
    // the result.
    auto const type = content_type_for(bytes, resolved.requested_path);
    return ServedAsset { std::move(bytes), type };
}

}
