#include "Brotli.h"

#include <brotli/decode.h>

namespace Cbt {

Result<std::vector<std::uint8_t>> brotli_decompress(std::span<std::uint8_t const> compressed, std::size_t expected_size)
{
    // One spare byte lets the decoder show that a stream is longer than the table says.
    std::vector<std::uint8_t> output(expected_size + 1);
    std::size_t decoded_size = output.size();
    auto const status = BrotliDecoderDecompress(compressed.size(), compressed.data(), &decoded_size, output.data());
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != expected_size)
        return Error::internal("a packed asset could not be decompressed");
    output.resize(decoded_size);
    return output;
}

}
