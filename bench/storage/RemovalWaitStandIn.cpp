// Stands in for the wait for the old folders' removals until the store leaves them running: each
// store removes its old folder before it returns, so there is nothing to wait for.
#include "core/FolderReplacement.h"

namespace core {

void waitForFolderRemovals() {}

}  // namespace core
