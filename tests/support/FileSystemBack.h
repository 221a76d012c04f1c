#pragma once
// Puts the file operation hooks back as the program runs them when it goes: hard links and the folder
// exchange allowed, no interruption, no observer. A test that turns any of
// them on keeps one for its whole length.
#include "core/FileOperationHooks.h"

namespace testing {

struct FileSystemBack {
    FileSystemBack() = default;
    FileSystemBack(const FileSystemBack&) = delete;
    FileSystemBack& operator=(const FileSystemBack&) = delete;
    ~FileSystemBack()
    {
        core::refuseHardLinks(false);
        core::refuseFolderExchange(false);
        core::interruptFileOperationAt(0);
        core::setFileOperationObserver({});
    }
};

}  // namespace testing
