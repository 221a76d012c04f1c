// Error codes of an archive build and the exception that carries one out of
// the build's inner layers.
#pragma once

#include "zipdir.h"

#include <exception>

namespace bundlor {

const char* errorText(int code);

class BuildError : public std::exception {
public:
    explicit BuildError(int code) : code_(code) {}
    int code() const noexcept { return code_; }
    const char* what() const noexcept override { return errorText(code_); }

private:
    int code_;
};

} // namespace bundlor
