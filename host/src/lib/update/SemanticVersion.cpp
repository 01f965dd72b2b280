/*
 * Reads, writes and orders semantic versions. Parsing cuts the text from its end, first the build
 * metadata, then the pre-release, and leaves three plain numbers; each step passes the full text
 * along for error messages. Parsing refuses leading zeros in numbers and in numeric pre-release
 * identifiers, and the comparison relies on this to order digit strings by length.
 */
#include "SemanticVersion.h"

#include <algorithm>

namespace Cbt {

namespace {

    Error not_a_version(std::string_view whole, std::string_view why = "is not a semantic version")
    {
        std::string message = "\"";
        message += whole;
        message += "\" ";
        message += why;
        return Error::invalid_input(std::move(message));
    }

    bool is_digits(std::string_view text)
    {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    bool is_identifier_character(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    }

    Result<std::uint64_t> parse_number(std::string_view text, std::string_view whole)
    {
        // "0" is accepted; "", "01" and "1a" are not.
        if (!is_digits(text) || (text.size() > 1 && text[0] == '0'))
            return not_a_version(whole);
        std::uint64_t value = 0;
        for (char c : text) {
            auto const digit = static_cast<std::uint64_t>(c - '0');
            // Tests for overflow before multiplying. At 1844674407370955161 a next digit of 5
            // still fits, giving the largest 64-bit value, while 6 is refused.
            if (value > (UINT64_MAX - digit) / 10)
                return not_a_version(whole, "has a version number too large");
            value = value * 10 + digit;
        }
        return value;
    }

    // Splits on '.'; every part must be a non-empty run of [0-9A-Za-z-].
    Result<std::vector<std::string>> parse_identifiers(std::string_view text, std::string_view whole)
    {
        std::vector<std::string> identifiers;
        while (true) {
            auto const dot = text.find('.');
            auto const part = text.substr(0, dot);
            // An empty part covers empty text, a leading or trailing dot and two dots in a row.
            if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_character))
                return not_a_version(whole);
            identifiers.emplace_back(part);
            if (dot == std::string_view::npos)
                return identifiers;
            text.remove_prefix(dot + 1);
        }
    }

    std::strong_ordering compare_identifier(std::string const& a, std::string const& b)
    {
        bool const a_numeric = is_digits(a);
        bool const b_numeric = is_digits(b);
        if (a_numeric && b_numeric) {
            // Numeric identifiers carry no leading zeros, so the longer one is the larger.
            if (a.size() != b.size())
                return a.size() <=> b.size();
            // At equal length, text order is numeric order. Nothing is converted to an integer, so
            // identifiers of any length compare without overflow.
            return a.compare(b) <=> 0;
        }
        if (a_numeric != b_numeric)
            return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
        return a.compare(b) <=> 0;
    }

}

Result<SemanticVersion> SemanticVersion::parse(std::string_view text)
{
    auto const whole = text;
    SemanticVersion version;

    // Build metadata goes first because it may itself contain "-": in 1.0.0+a-b the dash does not
    // start a pre-release.
    if (auto const plus = text.find('+'); plus != std::string_view::npos) {
        auto const build = text.substr(plus + 1);
        // Called only for its check; the build text is stored whole.
        TRY(parse_identifiers(build, whole));
        version.build = std::string(build);
        text = text.substr(0, plus);
    }
    // The first dash is the separator and later ones belong to the identifiers, so 1.0.0-rc-1 has
    // the single identifier "rc-1".
    if (auto const dash = text.find('-'); dash != std::string_view::npos) {
        auto identifiers = TRY(parse_identifiers(text.substr(dash + 1), whole));
        for (auto const& identifier : identifiers) {
            // Applies to the pre-release only: 1.0.0-07 is refused, while 1.0.0+07 and 1.0.0-07a
            // are accepted.
            if (is_digits(identifier) && identifier.size() > 1 && identifier[0] == '0')
                return not_a_version(whole);
        }
        version.pre_release = std::move(identifiers);
        text = text.substr(0, dash);
    }

    std::uint64_t* const fields[] = { &version.major, &version.minor, &version.patch };
    for (std::size_t i = 0; i < 3; ++i) {
        auto const dot = text.find('.');
        if ((i < 2) == (dot == std::string_view::npos))
            return not_a_version(whole);
        *fields[i] = TRY(parse_number(text.substr(0, dot), whole));
        text = dot == std::string_view::npos ? std::string_view {} : text.substr(dot + 1);
    }
    return version;
}

// Gives back the text that was parsed, since leading zeros are refused and the build is kept
// verbatim.
std::string SemanticVersion::to_string() const
{
    auto text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (std::size_t i = 0; i < pre_release.size(); ++i)
        text += (i == 0 ? "-" : ".") + pre_release[i];
    if (!build.empty())
        text += "+" + build;
    return text;
}

// For example 2.1.0-rc.9 < 2.1.0-rc.10 < 2.1.0-rc.x < 2.1.0. An equal result does not mean equal
// text, as 2.1.0+a and 2.1.0+b rank the same.
std::strong_ordering compare_precedence(SemanticVersion const& a, SemanticVersion const& b)
{
    if (auto order = a.major <=> b.major; order != 0)
        return order;
    if (auto order = a.minor <=> b.minor; order != 0)
        return order;
    if (auto order = a.patch <=> b.patch; order != 0)
        return order;
    if (a.pre_release.empty() || b.pre_release.empty()) {
        if (a.pre_release.empty() && b.pre_release.empty())
            return std::strong_ordering::equal;
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    for (std::size_t i = 0; i < std::min(a.pre_release.size(), b.pre_release.size()); ++i) {
        if (auto order = compare_identifier(a.pre_release[i], b.pre_release[i]); order != 0)
            return order;
    }
    // Reached when all shared identifiers agree: rc is lower than rc.1.
    return a.pre_release.size() <=> b.pre_release.size();
}

}
