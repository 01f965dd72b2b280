#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace Cbt {

// One file of the UI build output, brotli-compressed into the blob of its table.
struct AssetEntry {
    std::string_view key; // "/" + the file's path under the build output, forward slashes
    std::size_t offset { 0 };
    std::size_t compressed_size { 0 };
    std::size_t size { 0 };
};

// Shared by the packing tool, which lays out the slots, and the lookup, which probes them.
constexpr std::uint64_t asset_key_hash(std::string_view key)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The read-only table compiled into the executable: an open-addressing hash map whose slots were
// filled at build time. A slot holds an entry's index plus one, or zero when empty; the slot count
// is a power of two and always leaves empty slots, so every probe ends.
class AssetTable {
public:
    constexpr AssetTable(std::span<std::uint8_t const> blob, std::span<AssetEntry const> entries, std::span<std::uint32_t const> slots)
        : m_blob(blob)
        , m_entries(entries)
        , m_slots(slots)
    {
    }

    // Exact-key lookup; nothing is normalised here.
    AssetEntry const* find(std::string_view key) const;
    std::span<std::uint8_t const> compressed_bytes(AssetEntry const&) const;
    std::span<AssetEntry const> entries() const { return m_entries; }

private:
    std::span<std::uint8_t const> m_blob;
    std::span<AssetEntry const> m_entries;
    std::span<std::uint32_t const> m_slots;
};

// The table generated from the UI build output, defined by the packing tool's output.
AssetTable const& packed_assets();

}
