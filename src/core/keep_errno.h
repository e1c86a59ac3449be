// The clean-up after a failed step: it must not change the errno that tells
// the caller why the step failed.
#pragma once

#include <cerrno>
#include <type_traits>

// Runs step() and puts errno back as it was before. Returns step's result.
template <typename Step>
auto keeping_errno(Step step) -> decltype(step()) {
    const int kept = errno;
    if constexpr (std::is_void_v<decltype(step())>) {
        step();
        errno = kept;
    } else {
        auto result = step();
        errno = kept;
        return result;
    }
}
