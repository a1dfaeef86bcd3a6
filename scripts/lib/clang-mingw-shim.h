// Read first by check-thread-safety. Clang 14 lacks the built-in on which GCC 12's library builds std::source_location,
// which the Windows code takes as a default argument; a syntax check needs only its shape.
#pragma once

#include <cstdint>

#if !__has_builtin(__builtin_source_location)
namespace std {

struct source_location
{
    static constexpr source_location current() noexcept { return {}; }
    constexpr uint_least32_t line() const noexcept { return 0; }
    constexpr uint_least32_t column() const noexcept { return 0; }
    constexpr const char* file_name() const noexcept { return ""; }
    constexpr const char* function_name() const noexcept { return ""; }
};

} // namespace std
#endif
