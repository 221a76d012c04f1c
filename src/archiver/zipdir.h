// Public interface of libBundlor: pack a folder with its sub-folders into a zip archive.
//
//   int zipdir(const char* folder, const char* archive);
//
// folder  - the folder to pack (with or without a trailing '/').
// archive - the zip archive to write or update; ".zip" is appended when the
//           last path element has no extension. The folder part must exist.
//
// Returns 0 when the archive has been written with every file found, otherwise
// one of the codes below. When a call meets several problems of the first
// group, the first one met is returned; a problem of the second group ends
// the call at once. The codes fall into two groups:
//
//   The archive was written, but some files found are missing from it:
//     25235 ZIPDIR_OPEN_ERROR, 25903 ZIPDIR_FOLDER_NOT_LISTED,
//     25907 ZIPDIR_NAME_NOT_STORABLE.
//     The target is a complete archive: the old entries and every file that
//     could be added (possibly none); only the files named by the code are
//     not in it.
//
//   Nothing was written: every other code. The target stays byte for byte as
//     it was (or stays absent) and no temporary file is left behind.
//
// Hidden files and folders (names beginning with '.'), devices, pipes,
// sockets and links that lead nowhere or round in a loop are passed over
// like system files: they are not packed and are no problem. Links to files
// are followed; folders reached through a link are not walked.
//
// A target file that holds no zip archive at all (no zip header signature
// anywhere in it: a text file, an empty or junk file) is replaced by a fresh
// archive. A target that holds one is updated: its entries are kept byte for
// byte and the files not yet in it are added; when it cannot be read
// consistently it is refused with 25900 and kept.
#ifndef BUNDLOR_ZIPDIR_H
#define BUNDLOR_ZIPDIR_H

#ifdef __cplusplus
extern "C" {
#endif

enum ZipdirResult {
    ZIPDIR_OK = 0,

    /* The archive was written; some files found are missing from it. */
    ZIPDIR_OPEN_ERROR = 25235,          /* "Error opening file": a file could not be read */
    ZIPDIR_FOLDER_NOT_LISTED = 25903,   /* a sub-folder could not be listed */
    ZIPDIR_NAME_NOT_STORABLE = 25907,   /* a file's name holds a backslash or a drive prefix, which
                                           extractors would read as leading out of the folder */

    /* Nothing was written; the target is as it was. */
    ZIPDIR_WRITE_ERROR = 25136,         /* "Error writing to file": the archive could not be written */
    ZIPDIR_INVALID_DIRECTORY = 25158,   /* "Invalid directory": the archive's folder or the folder to pack
                                           is missing, or the folder to pack cannot be listed */
    ZIPDIR_DISK_FULL = 25160,           /* "Disk full" */
    ZIPDIR_NOT_ACCESSIBLE = 25170,      /* "is not accessible": archive folder cannot be written */
    ZIPDIR_WRITE_PROTECTED = 25171,     /* "disk is write protected": read-only file system */
    ZIPDIR_NOTHING_TO_DO = 25268,       /* "Nothing to do": no file to add */
    ZIPDIR_NOT_WRITABLE = 25270,        /* existing archive not writable, or spread over several disks */
    ZIPDIR_DAMAGED_ARCHIVE = 25900,     /* the target holds a zip archive that cannot be read consistently */
    ZIPDIR_UNSAFE_NAME = 25902,         /* the existing archive holds a name with "..", or an absolute path */
    ZIPDIR_REPLACE_FAILED = 25904,      /* the finished archive could not be put in place of the target */
    ZIPDIR_INTERNAL_ERROR = 25905,      /* out of memory or another unexpected failure */
    ZIPDIR_INVALID_ARGUMENT = 25906,    /* a null or empty argument */

    /* Not returned by zipdir: a target that is not a zip archive is replaced. */
    ZIPDIR_NOT_A_ZIP = 25901
};

int zipdir(const char* folder, const char* archive);

#ifdef __cplusplus
}
#endif

#endif
