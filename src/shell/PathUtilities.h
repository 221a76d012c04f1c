#pragma once
// Parts of a path and the file test. A path separator is "/" or "\" (the program builds paths with
// "/"; paths written the Windows way are understood too).
#include <QString>

// The path up to its last separator, that separator excluded. A result of fewer than three characters
// gets the separator appended ("C:\a.txt" gives "C:\", "/a.txt" gives "/"); a path without any
// separator gives "/".
QString ParentFolder(const QString& path);

// The part after the last separator; the whole path when it holds none; "" when it ends with one.
QString FileNameOf(const QString& path);

// The text after the last "." when that dot stands after the last separator; "" otherwise. The case
// is kept.
QString GetFileExt(const QString& path);

// True when the path names a file that can be opened for reading. A missing file, a folder, an empty
// path or an unreadable file give false. Nothing is created.
bool FileExists(const QString& path);
