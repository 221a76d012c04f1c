// Public interface of libBundlor: pack a folder with its sub-folders into a zip archive.
//
//   int zipdir(const char* folder, const char* archive);
//
// folder  - the folder to pack (with or without a trailing '/').
// archive - the zip archive to write or update; ".zip" is appended when the
//           last path element has no extension. The folder part must exist.
//
// Returns 0 when the archive has been written with every file found, otherwise
// one of the codes below. The previous archive is replaced only by a complete
// new archive; on failure it stays byte for byte as it was and no temporary
// file is left behind.
#ifndef BUNDLOR_ZIPDIR_H
#define BUNDLOR_ZIPDIR_H

#ifdef __cplusplus
extern "C" {
#endif

enum ZipdirResult {
    ZIPDIR_OK = 0,
    ZIPDIR_WRITE_ERROR = 25136,         /* "Error writing to file": the archive could not be written */
    ZIPDIR_INVALID_DIRECTORY = 25158,   /* "Invalid directory": archive folder or folder to pack missing */
    ZIPDIR_DISK_FULL = 25160,           /* "Disk full" */
    ZIPDIR_NOT_ACCESSIBLE = 25170,      /* "is not accessible": archive folder cannot be written */
    ZIPDIR_WRITE_PROTECTED = 25171,     /* "disk is write protected": read-only file system */
    ZIPDIR_OPEN_ERROR = 25235,          /* "Error opening file": a file could not be read; the others were written */
    ZIPDIR_NOTHING_TO_DO = 25268,       /* "Nothing to do": no file to add; the archive is untouched */
    ZIPDIR_NOT_WRITABLE = 25270,        /* existing archive not writable, or spread over several disks */
    ZIPDIR_DAMAGED_ARCHIVE = 25900,     /* existing archive cannot be read consistently */
    ZIPDIR_NOT_A_ZIP = 25901,           /* existing target file is not a zip archive */
    ZIPDIR_UNSAFE_NAME = 25902,         /* existing archive holds a name with "..", or an absolute path;
                                           or a file's name holds a backslash or a drive prefix: that file
                                           gets no entry, the others were written */
    ZIPDIR_FOLDER_NOT_LISTED = 25903,   /* a sub-folder could not be listed; the other files were written */
    ZIPDIR_REPLACE_FAILED = 25904,      /* the finished archive could not be put in place of the target */
    ZIPDIR_INTERNAL_ERROR = 25905,      /* out of memory or another unexpected failure */
    ZIPDIR_INVALID_ARGUMENT = 25906     /* a null or empty argument */
};

int zipdir(const char* folder, const char* archive);

#ifdef __cplusplus
}
#endif

#endif
