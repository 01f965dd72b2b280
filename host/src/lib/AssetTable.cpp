/*
 * Looks up packed assets by linear probing over the prebuilt slots and cuts their compressed bytes
 * out of the shared blob.
 */
#include "AssetTable.h"

namespace Cbt {

AssetEntry const* AssetTable::find(std::string_view key) const
{
    if (m_slots.empty())
        return nullptr;
    // The mask stands in for a modulo and works only because the slot count is a power of two: 8
    // slots give mask 7, and slot 7 is followed by slot 0.
    std::size_t const mask = m_slots.size() - 1;
    std::size_t slot = asset_key_hash(key) & mask;
    for (std::size_t probes = 0; probes < m_slots.size(); ++probes) {
        std::uint32_t const index_plus_one = m_slots[slot];
        // An empty slot ends the probe run, so the key is absent; an index beyond the entries also
        // counts as not found.
        if (index_plus_one == 0 || index_plus_one > m_entries.size())
            return nullptr;
        AssetEntry const& entry = m_entries[index_plus_one - 1];
        if (entry.key == key)
            return &entry;
        slot = (slot + 1) & mask;
    }
    return nullptr;
}

std::span<std::uint8_t const> AssetTable::compressed_bytes(AssetEntry const& entry) const
{
    // Subtracting after the first test avoids the overflow that offset + compressed_size could
    // have.
    if (entry.offset > m_blob.size() || entry.compressed_size > m_blob.size() - entry.offset)
        return {};
    return m_blob.subspan(entry.offset, entry.compressed_size);
}

}
