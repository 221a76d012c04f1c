#pragma once
// Files and outside tools in tests: reading and writing a whole file, and running a tool such as
// xmllint or iconv to judge what the program wrote.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testing {

// The bytes of the file; `whenUnreadable` when it cannot be opened, so a test that expects an empty
// file can tell a missing one apart by passing a marker.
QByteArray readFile(const QString& path, const QByteArray& whenUnreadable = {});

// Writes the bytes to the file, replacing what it held and creating missing parent folders. True
// when every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes);

// Makes a socket's file at `path` (as a program that listened there leaves it: nobody listens now).
// False when it cannot be made (a path too long for a socket's address, among others).
bool makeSocketFile(const QString& path);

// Runs an outside tool with `args` given separately, feeding it `input` on standard input. Returns
// its standard output (empty but not null when it wrote nothing), or a null array when the tool is
// not installed or does not start; the exit code goes to `exitCode` when it finished.
QByteArray runTool(const QString& program, const QStringList& args, int* exitCode = nullptr,
                   const QByteArray& input = {});

}  // namespace testing
