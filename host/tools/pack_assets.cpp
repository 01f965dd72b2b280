// Build tool: packs every file of the UI build output into the host's asset table. Writes a blob
// of brotli-compressed files and a C++ source holding the entries and the hash slots. The outputs
// are left untouched when the input files have not changed, so the build stays incremental.

#include "../src/lib/AssetTable.h"

#include <algorithm>
#include <brotli/encode.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One file to pack. `key` is its path below the input folder with a leading slash and forward
// slashes, such as `/css/app.css`; `bytes` is its uncompressed content.
struct InputFile {
    std::string key;
    std::string bytes;
};

std::string read_file(fs::path const& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    // A file that could not be opened has failed without reaching its end, so it throws here. An
    // empty file marks only `buffer` as failed and still returns an empty string.
    if (!stream.good() && !stream.eof())
        throw std::runtime_error("cannot read " + path.string());
    return buffer.str();
}

std::string c_string_literal(std::string_view text)
{
    std::string literal = "\"";
    for (unsigned char c : text) {
        // The question mark is escaped too, so that no trigraph can form in the generated source.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            literal.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            // An octal escape ends after three digits, so a digit that follows in the text cannot
            // be drawn into it. A quote becomes `\042`, and a two-byte UTF-8 character becomes two
            // escapes.
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            literal += escaped;
        }
    }
    return literal + "\"";
}

// Quotes text for an assembler string that itself sits inside a C++ string literal, so two parsers
// each remove one level of escaping. A single backslash is written as four: the compiler leaves
// two, and the assembler reads one.
std::string assembler_string(std::string_view text)
{
    std::string quoted = "\\\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += "\\\\\\";
        quoted.push_back(c);
    }
    return quoted + "\\\"";
}

std::string compress(std::string const& bytes, int quality)
{
    std::string output(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
    // Goes in as the room available and comes back as the length used. Without the `resize` below,
    // the padding would end up in the blob.
    std::size_t size = output.size();
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
            reinterpret_cast<std::uint8_t const*>(bytes.data()), &size, reinterpret_cast<std::uint8_t*>(output.data())))
        throw std::runtime_error("brotli compression failed");
    output.resize(size);
    return output;
}

bool write_if_changed(fs::path const& path, std::string const& content)
{
    // Leaving an equal file alone keeps its modification time, so a build that compares times does
    // not recompile it.
    if (fs::exists(path) && read_file(path) == content)
        return false;
    // The content goes under a temporary name first, so a failed write leaves the previous output
    // in place. The inner block closes the stream before the rename.
    fs::path const temporary = path.string() + ".tmp";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!stream)
            throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
    return true;
}

std::string hex(std::uint64_t value)
{
    // Sixteen digits and the closing NUL. Zero padding keeps the width fixed: 255 gives
    // `00000000000000ff`.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: cbt-pack-assets <ui build output folder> <output folder> [brotli quality]\n";
        return 2;
    }
    try {
        // The blob's path is later written into the generated source, so it must not depend on the
        // folder this tool was started from.
        fs::path const input_root = fs::absolute(argv[1]);
        fs::path const output_root = fs::absolute(argv[2]);
        int const quality = argc == 4 ? std::stoi(argv[3]) : BROTLI_MAX_QUALITY;
        if (!fs::is_directory(input_root))
            throw std::runtime_error("no such folder: " + input_root.string());
        fs::create_directories(output_root);

        std::vector<InputFile> files;
        for (auto const& item : fs::recursive_directory_iterator(input_root)) {
            if (!item.is_regular_file())
                continue;
            std::string const relative = fs::relative(item.path(), input_root).generic_string();
            files.push_back({ "/" + relative, read_file(item.path()) });
        }
        // Directory iteration has no set order. Sorting makes the digest, the blob offsets and the
        // entry indexes the same for the same files on each run.
        std::sort(files.begin(), files.end(), [](auto const& a, auto const& b) { return a.key < b.key; });

        // The digest of the inputs names the outputs' state: when it matches, nothing is redone.
        std::uint64_t digest = Cbt::asset_key_hash(std::to_string(quality));
        // Multiplying the running value makes the order count, and unsigned arithmetic simply
        // wraps on overflow. The quality seeds the digest, so changing it alone also causes a
        // repack.
        for (auto const& file : files)
            digest = digest * 31 + Cbt::asset_key_hash(file.key) * 7 + Cbt::asset_key_hash(file.bytes);
        std::string const digest_line = "// inputs " + hex(digest) + " " + std::to_string(files.size()) + "\n";
        fs::path const source_path = output_root / "PackedAssets.cpp";
        fs::path const blob_path = output_root / "PackedAssets.bin";
        // Both outputs must exist; deleting either one forces a full run. `getline` drops the
        // newline, which is added back for the comparison.
        if (fs::exists(source_path) && fs::exists(blob_path)) {
            std::ifstream existing(source_path);
            std::string first_line;
            std::getline(existing, first_line);
            if (first_line + "\n" == digest_line)
                return 0;
        }

        std::string blob;
        std::ostringstream entries;
        std::size_t raw_total = 0;
        for (auto const& file : files) {
            std::string const packed = compress(file.bytes, quality);
            // The blob's size before the append is this file's offset. If the first file packs to
            // 100 bytes, its entry has offset 0 and the second has offset 100. The packed size and
            // the original size follow.
            entries << "    { " << c_string_literal(file.key) << ", " << blob.size() << "u, " << packed.size() << "u, " << file.bytes.size() << "u },\n";
            blob += packed;
            raw_total += file.bytes.size();
        }

        // A power of two lets a mask replace the remainder, and at least twice as many slots as
        // files guarantees that the probing below finds a free one. Three files give 8 slots; none
        // give 2.
        std::size_t capacity = 2;
        while (capacity < files.size() * 2)
            capacity *= 2;
        std::vector<std::uint32_t> slots(capacity, 0);
        // Linear probing: a taken slot passes the entry on to the next, wrapping from 7 to 0 when
        // there are 8. Slots store the index plus one because 0 means empty. Any lookup has to use
        // the same hash, mask and probing order.
        for (std::size_t index = 0; index < files.size(); ++index) {
            std::size_t slot = Cbt::asset_key_hash(files[index].key) & (capacity - 1);
            while (slots[slot] != 0)
                slot = (slot + 1) & (capacity - 1);
            slots[slot] = static_cast<std::uint32_t>(index + 1);
        }

        std::ostringstream source;
        source << digest_line;
        source << "// Generated by cbt-pack-assets from the UI build output. " << files.size() << " files, " << raw_total
               << " bytes, " << blob.size() << " bytes packed.\n";
        source << "#include \"AssetTable.h\"\n\n";
        // The table's bytes go into the read-only data section as they are; Windows' object
        // format names that section differently and has no way back to the previous one.
        source << R"(#if defined(_WIN32)
#define CBT_PACKED_SECTION ".section .rdata,\"dr\"\n"
#define CBT_PACKED_SECTION_END ".text\n"
#else
#define CBT_PACKED_SECTION ".section .rodata\n"
#define CBT_PACKED_SECTION_END ".previous\n"
#endif
)";
        // The assembler embeds the blob file between two labels, whose distance gives its size.
        // The extra zero byte lies after the end label and is not counted.
        source << "__asm__(CBT_PACKED_SECTION\n"
                  "        \".balign 16\\n\"\n"
                  "        \"cbt_packed_asset_blob:\\n\"\n"
                  "        \".incbin "
               << assembler_string(blob_path.string()) << "\\n\"\n"
                                                          "        \"cbt_packed_asset_blob_end:\\n\"\n"
                                                          "        \".byte 0\\n\"\n"
                                                          "        CBT_PACKED_SECTION_END);\n\n";
        // C linkage keeps these names identical to the labels in the assembler text.
        source << "extern \"C\" std::uint8_t const cbt_packed_asset_blob[];\n";
        source << "extern \"C\" std::uint8_t const cbt_packed_asset_blob_end[];\n\n";
        source << "namespace {\n\nconstexpr Cbt::AssetEntry entries[] = {\n";
        // C++ has no zero-length arrays, so without files a placeholder entry is written. The span
        // below is given a count of 0 and leaves it out.
        source << (files.empty() ? "    { \"\", 0u, 0u, 0u },\n" : entries.str());
        source << "};\n\nconstexpr std::uint32_t slots[] = {";
        for (std::size_t i = 0; i < slots.size(); ++i)
            source << (i % 16 == 0 ? "\n    " : " ") << slots[i] << "u,";
        source << "\n};\n\n}\n\n";
        source << "Cbt::AssetTable const& Cbt::packed_assets()\n{\n";
        source << "    static Cbt::AssetTable const table(\n";
        source << "        { cbt_packed_asset_blob, static_cast<std::size_t>(cbt_packed_asset_blob_end - cbt_packed_asset_blob) },\n";
        source << "        std::span<Cbt::AssetEntry const>(entries, " << files.size() << "), slots);\n";
        source << "    return table;\n}\n";

        // The blob goes first because the source carries the digest line. If the run fails between
        // the two, the old digest stays and the next run with these inputs packs again.
        write_if_changed(blob_path, blob);
        write_if_changed(source_path, source.str());
        std::cout << "Packed " << files.size() << " files: " << raw_total << " bytes into " << blob.size() << "\n";
        return 0;
    } catch (std::exception const& error) {
        std::cerr << "cbt-pack-assets: " << error.what() << "\n";
        return 1;
    }
}
