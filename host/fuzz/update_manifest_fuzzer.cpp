// libFuzzer target for the release manifest: any byte string as an endpoint's answer body. A
// manifest that parses has a semantic version that prints back to a version that parses, and
// either platforms or its own download; the update record made from it serialises.

#include "ReleaseManifest.h"
#include "UpdateCheck.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const body(reinterpret_cast<char const*>(data), size);
    auto manifest = Cbt::parse_release_manifest(body);
    if (manifest.is_error())
        return 0;

    auto const& parsed = manifest.value();
    auto const reparsed = Cbt::SemanticVersion::parse(parsed.version.to_string());
    if (reparsed.is_error() || Cbt::compare_precedence(reparsed.value(), parsed.version) != 0)
        std::abort();
    if (parsed.platforms.has_value() == parsed.download.has_value())
        std::abort();

    for (auto const& target : { Cbt::windows_update_target(), Cbt::linux_update_target() }) {
        auto const record = Cbt::decide_update(parsed, "1.0.2", target, Cbt::Downgrades::Allowed);
        if (!record.is_error() && record.value())
            (void)record.value()->to_json(1).dump();
    }
    return 0;
}
