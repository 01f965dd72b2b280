// libFuzzer target for the request resolver: any byte string as the path of a request for the
// app origin. Whatever the path, the answer is an entry of the table (or not found), decoded to
// exactly its recorded size; AddressSanitizer reports any read outside the table.

#include "AssetRequest.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const& table = Cbt::packed_assets();
    std::string_view const path(reinterpret_cast<char const*>(data), size);

    auto const resolved = Cbt::resolve_asset_request(table, path);
    auto const entries = table.entries();
    if (resolved.entry && (resolved.entry < entries.data() || resolved.entry >= entries.data() + entries.size()))
        std::abort();

    auto served = Cbt::serve_asset_request(table, path);
    if (served.is_error() != (resolved.entry == nullptr))
        std::abort();
    if (!served.is_error() && served.value().bytes.size() != resolved.entry->size)
        std::abort();
    if (!served.is_error() && served.value().content_type.empty())
        std::abort();
    return 0;
}
