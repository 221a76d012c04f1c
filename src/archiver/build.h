// One archive build: the folder is scanned, the entries of an existing target
// are kept, new files are added, and the finished archive replaces the target.
#pragma once

#include <string>

namespace bundlor {

// Returns 0 or a ZIPDIR_* code (zipdir.h). Throws BuildError or std::bad_alloc
// only before the temporary archive exists or after it has been removed.
int buildArchive(const std::string& folder, const std::string& archive);

} // namespace bundlor
