// For tests that check what an error says.
#pragma once
#include <string>

#include "platform/core/Errors.h"

// The message of the error that f raises, or "" when it raises none.
template <class F> std::string ErrorOf(F f) {
    try {
        f();
    } catch (const EGameError& e) {
        return e.what();
    }
    return "";
}
