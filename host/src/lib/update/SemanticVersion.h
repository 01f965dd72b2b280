#pragma once

#include "Result.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Cbt {

// A version as releases are numbered: MAJOR.MINOR.PATCH, an optional pre-release after "-" and
// optional build metadata after "+". Build metadata is kept for display but never takes part in
// ordering.
struct SemanticVersion {
    std::uint64_t major { 0 };
    std::uint64_t minor { 0 };
    std::uint64_t patch { 0 };
    std::vector<std::string> pre_release;
    std::string build;

    static Result<SemanticVersion> parse(std::string_view text);

    std::string to_string() const;
};

// Precedence: major, minor and patch numerically; then a version with a pre-release is lower
// than the same version without one; pre-release identifiers compare one by one, numeric ones
// numerically and below alphanumeric ones, and a shorter list is lower when all before it agree.
std::strong_ordering compare_precedence(SemanticVersion const& a, SemanticVersion const& b);

}
