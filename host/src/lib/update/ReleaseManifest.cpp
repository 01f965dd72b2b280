/*
 * Turns the text of a release manifest into a ReleaseManifest and picks one download out of it.
 * Text passes a size check and a nesting check before the JSON parser sees it; the fields are then
 * read one by one, and the first bad one ends the parse with an error naming it. A parsed manifest
 * holds either a list of downloads by platform or one download for every platform, and the lookup
 * at the end depends on that split.
 */
#include "ReleaseManifest.h"

namespace Cbt {

namespace {

    // Deeper nesting than any manifest has is refused before parsing, so that neither the parser
    // nor a later dump of `raw_json` recurses without bound.
    constexpr std::size_t max_nesting = 64;

    // Counts open brackets in one pass without recursion. It doesn't check that brackets pair up,
    // which is left to the parser. Brackets inside strings don't count: {"a":"[["} has depth 1.
    bool nesting_within_limit(std::string_view text)
    {
        std::size_t depth = 0;
        bool in_string = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char const c = text[i];
            if (in_string) {
                // Skips the escaped character, so that \" does not end the string.
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    in_string = false;
            } else if (c == '"') {
                in_string = true;
            } else if (c == '[' || c == '{') {
                // The 64th open bracket still passes; the 65th is refused.
                if (++depth > max_nesting)
                    return false;
            } else if ((c == ']' || c == '}') && depth > 0) {
                // Reached only with a depth above 0, so a stray closing bracket cannot wrap the
                // unsigned count.
                --depth;
            }
        }
        return true;
    }

    Error field_not_set(std::string_view field)
    {
        return Error::invalid_input("the `" + std::string(field) + "` field was not set on the updater response");
    }

    Error wrong_type(std::string_view field, std::string_view type)
    {
        return Error::invalid_input("the `" + std::string(field) + "` field of the updater response is not " + std::string(type));
    }

    // A text field that may be missing or null.
    Result<std::optional<std::string>> optional_text(nlohmann::json const& object, char const* field)
    {
        auto const it = object.find(field);
        if (it == object.end() || it->is_null())
            return std::optional<std::string> {};
        if (!it->is_string())
            return wrong_type(field, "a text");
        return std::optional<std::string> { it->get<std::string>() };
    }

    Result<std::string> required_text(nlohmann::json const& object, char const* field, std::string_view shown_name)
    {
        auto value = TRY(optional_text(object, field));
        if (!value)
            return field_not_set(shown_name);
        return std::move(*value);
    }

    // Reads exactly `count` decimal digits starting at `at`. `value` may hold a partial number
    // after a failure, so it is only meaningful when this returns true.
    bool digits(std::string_view text, std::size_t at, std::size_t count, int& value)
    {
        if (at + count > text.size())
            return false;
        value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    }

    // `month` must already be known to be 1 to 12, as it indexes the table.
    int days_in_month(int year, int month)
    {
        static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        // 2024 and 2000 are leap years, 1900 is not.
        bool const leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return month == 2 && leap ? 29 : days[month - 1];
    }

}

bool is_rfc3339_date_time(std::string_view text)
{
    int year, month, day, hour, minute, second;
    // The order matters: the length test comes before the first direct index into `text`, and all
    // six numbers are set once the whole condition has passed.
    if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-'
        || !digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't') || !digits(text, 11, 2, hour) || text[13] != ':'
        || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return false;
    // The month is tested before days_in_month uses it. Second 60 is let through for leap seconds.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59 || second > 60)
        return false;

    // The fixed part, such as 2024-05-01T12:00:00, is 19 characters long.
    std::size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        auto const start = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        // A dot must be followed by at least one digit.
        if (at == start)
            return false;
    }
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z'))
        return at + 1 == text.size();
    int offset_hour, offset_minute;
    // Exactly six characters must remain, as in +05:30. Testing that first keeps the indexing in
    // range and also refuses a text that ends without an offset.
    return at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && digits(text, at + 1, 2, offset_hour)
        && text[at + 3] == ':' && digits(text, at + 4, 2, offset_minute) && offset_hour <= 23 && offset_minute <= 59;
}

Result<ReleaseManifest> parse_release_manifest(std::string_view text)
{
    if (text.size() > max_release_manifest_size)
        return Error::refused("the updater response is larger than " + std::to_string(max_release_manifest_size) + " bytes");
    if (!nesting_within_limit(text))
        return Error::invalid_input("the updater response is nested too deeply");
    // With exceptions turned off, bad JSON comes back as a discarded value instead of being
    // thrown.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded())
        return Error::invalid_input("the updater response is not valid JSON");
    return parse_release_manifest_json(json);
}

Result<ReleaseManifest> parse_release_manifest_json(nlohmann::json const& json)
{
    if (!json.is_object())
        return Error::invalid_input("the updater response is not a JSON object");

    ReleaseManifest manifest;
    auto version = TRY(optional_text(json, "version"));
    // `name` stands in only when `version` is missing or null; a `version` of another type has
    // already ended the parse.
    if (!version)
        version = TRY(optional_text(json, "name"));
    if (!version)
        return field_not_set("version");
    // Parsed before the text is moved away on the next line. The text is kept as well, so the
    // version can be shown exactly as published.
    manifest.version = TRY(SemanticVersion::parse(*version));
    manifest.version_text = std::move(*version);

    manifest.notes = TRY(optional_text(json, "notes"));
    manifest.pub_date = TRY(optional_text(json, "pub_date"));
    if (manifest.pub_date && !is_rfc3339_date_time(*manifest.pub_date))
        return Error::invalid_input("the `pub_date` field of the updater response is not an RFC 3339 date-time: \"" + *manifest.pub_date + "\"");

    auto const platforms = json.find("platforms");
    if (platforms != json.end() && !platforms->is_null()) {
        if (!platforms->is_object())
            return wrong_type("platforms", "an object");
        std::vector<std::pair<std::string, ReleaseDownload>> downloads;
        // One malformed entry refuses the whole manifest, even when it is for another platform.
        for (auto const& [key, value] : platforms->items()) {
            if (!value.is_object())
                return wrong_type("platforms." + key, "an object");
            auto url = TRY(required_text(value, "url", "platforms." + key + ".url"));
            auto signature = TRY(required_text(value, "signature", "platforms." + key + ".signature"));
            downloads.emplace_back(key, ReleaseDownload { std::move(url), std::move(signature) });
        }
        // An empty `platforms` object still counts as present: the list is set but empty, every
        // lookup fails, and a top-level `url` is not consulted.
        manifest.platforms = std::move(downloads);
    } else {
        auto url = TRY(required_text(json, "url", "url"));
        auto signature = TRY(required_text(json, "signature", "signature"));
        manifest.download = ReleaseDownload { std::move(url), std::move(signature) };
    }

    // The whole JSON is kept, including fields that are not read here.
    manifest.raw_json = json;
    return manifest;
}

Result<ReleaseDownload> find_release_download(ReleaseManifest const& manifest, std::span<std::string const> keys)
{
    if (!manifest.platforms) {
        if (manifest.download)
            return *manifest.download;
        return field_not_set("url");
    }
    // Keys are the outer loop so that their order decides, not the manifest's: with keys A, B and
    // platforms listed as B, A, the download for A is returned.
    for (auto const& key : keys) {
        for (auto const& [platform, download] : *manifest.platforms) {
            if (platform == key)
                return download;
        }
    }
    std::string tried;
    for (auto const& key : keys)
        tried += "`" + key + "` ";
    return Error::not_found("None of the fallback platforms " + tried + "were found in the response `platforms` object");
}

}
