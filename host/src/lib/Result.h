/*
 * Carries the outcome of an operation as a value: either the thing produced or an Error with a
 * code and a message. Values and errors both convert implicitly into a Result, so a function can
 * return either one directly. Callers test is_error() first and then read or move out the matching
 * side; TRY does this in one step and hands the error on to the enclosing function's caller.
 */
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace Cbt {

enum class ErrorCode {
    InvalidInput,
    NotFound,
    Refused,
    Unavailable,
    Internal,
};

struct Error {
    ErrorCode code { ErrorCode::Internal };
    std::string message;

    static Error invalid_input(std::string message) { return { ErrorCode::InvalidInput, std::move(message) }; }
    static Error not_found(std::string message) { return { ErrorCode::NotFound, std::move(message) }; }
    static Error refused(std::string message) { return { ErrorCode::Refused, std::move(message) }; }
    static Error unavailable(std::string message) { return { ErrorCode::Unavailable, std::move(message) }; }
    static Error internal(std::string message) { return { ErrorCode::Internal, std::move(message) }; }
};

// A value or the error that kept it from being made. Errors travel as values so that nothing
// ever has to unwind through a C callback of the toolkit.
template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Error error)
        : m_value(std::move(error))
    {
    }

    bool is_error() const { return std::holds_alternative<Error>(m_value); }
    // The assert vanishes when NDEBUG is defined; std::get then throws std::bad_variant_access if
    // the Result holds an error.
    T& value()
    {
        assert(!is_error());
        return std::get<T>(m_value);
    }
    T const& value() const
    {
        assert(!is_error());
        return std::get<T>(m_value);
    }
    Error const& error() const
    {
        assert(is_error());
        return std::get<Error>(m_value);
    }
    // Moves the value out but leaves the Result in its value state, so is_error() stays false and
    // a second call gives a moved-from value.
    T release_value() { return std::move(value()); }
    Error release_error() { return std::move(std::get<Error>(m_value)); }

private:
    std::variant<T, Error> m_value;
};

// std::variant cannot hold void, so here success is an empty optional, and `return {};` reports
// it.
template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
    {
    }

    bool is_error() const { return m_error.has_value(); }
    Error const& error() const
    {
        assert(is_error());
        return *m_error;
    }
    // Does nothing; it exists so that TRY also compiles for Result<void>.
    void release_value() { }
    Error release_error() { return std::move(*m_error); }

private:
    std::optional<Error> m_error;
};

}

// Evaluates a Result, returns its error from the enclosing function, or yields its value.
#define TRY(expression)                         \
    ({                                          \
        auto _cbt_result = (expression);        \
        if (_cbt_result.is_error())             \
            return _cbt_result.release_error(); \
        _cbt_result.release_value();            \
    })
