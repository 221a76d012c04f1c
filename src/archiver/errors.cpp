/*
 * Maps each ZIPDIR_* code to the message that BuildError::what returns for it. Any code not
 * listed, including negative ones, gets a generic text, so the result is never null.
 */
#include "errors.h"

namespace bundlor {

const char* errorText(int code)
{
    switch (code) {
    // Success yields an empty message rather than a null pointer, so a caller may print or compare
    // the result without checking the code first.
    case ZIPDIR_OK: return "";
    case ZIPDIR_WRITE_ERROR: return "Error writing to file";
    case ZIPDIR_INVALID_DIRECTORY: return "Invalid directory";
    case ZIPDIR_DISK_FULL: return "Disk full";
    case ZIPDIR_NOT_ACCESSIBLE: return "is not accessible";
    case ZIPDIR_WRITE_PROTECTED: return "disk is write protected";
    case ZIPDIR_OPEN_ERROR: return "Error opening file";
    case ZIPDIR_NOTHING_TO_DO: return "Nothing to do";
    case ZIPDIR_NOT_WRITABLE: return "Required event not assigned";
    case ZIPDIR_DAMAGED_ARCHIVE: return "Damaged archive";
    case ZIPDIR_NOT_A_ZIP: return "Not a zip archive";
    case ZIPDIR_UNSAFE_NAME: return "Unsafe entry name";
    case ZIPDIR_FOLDER_NOT_LISTED: return "Folder cannot be listed";
    case ZIPDIR_NAME_NOT_STORABLE: return "File name cannot be stored";
    case ZIPDIR_REPLACE_FAILED: return "Cannot replace the archive";
    case ZIPDIR_INTERNAL_ERROR: return "Internal error";
    case ZIPDIR_INVALID_ARGUMENT: return "Invalid argument";
    default: return "Unknown error";
    }
}

} // namespace bundlor
