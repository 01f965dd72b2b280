// libFuzzer target for the minisign readers: any byte string as the text of a signature file,
// as a public-key file, and as the Base64 a release manifest would carry. Nothing made up by
// the fuzzer may verify against the test signer's key.

#include "Minisign.h"

#include <cstdlib>

namespace {

// A throwaway key made for tests; no real key is needed to show that forgeries fail.
constexpr std::string_view test_key = "untrusted comment: minisign public key 9E05BE15F0FE58BF\n"
                                      "RWS/WP7wFb4FnoQZ/fiCo5n7rW4z7FHc5YO2chQf/1VMkZ3fPf06bpWx\n";

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    static auto const key = Cbt::parse_minisign_public_key(test_key).value();

    (void)Cbt::parse_minisign_public_key(text);
    (void)Cbt::decode_base64(text);

    auto const signature = Cbt::parse_minisign_signature(text);
    if (!signature.is_error()) {
        std::uint8_t const payload[] = { 'M', 'Z' };
        if (!Cbt::verify_minisign(payload, key, signature.value()).is_error())
            std::abort();
    }
    (void)Cbt::verify_minisign_download({ data, size }, "", text);
    return 0;
}
