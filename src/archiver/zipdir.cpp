// The library's one export.
#include "zipdir.h"

#include "build.h"
#include "errors.h"

#include <new>
#include <string>

extern "C" __attribute__((visibility("default"))) int zipdir(const char* folder, const char* archive)
{
    // Nothing may leave this function but its result: callers are C programs
    // and other languages that cannot catch C++ exceptions.
    try {
        if (!folder || !archive)
            return ZIPDIR_INVALID_ARGUMENT;
        return bundlor::buildArchive(std::string(folder), std::string(archive));
    } catch (const bundlor::BuildError& e) {
        return e.code();
    } catch (const std::bad_alloc&) {
        return ZIPDIR_INTERNAL_ERROR;
    } catch (...) {
        return ZIPDIR_INTERNAL_ERROR;
    }
}
