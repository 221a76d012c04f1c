#pragma once
// Reading a submission text file: GBK bytes split into lines at CR LF or CR (a lone LF stays in its
// line).
#include <QString>
#include <QStringList>

enum class TextFileRead { Ok, Missing, Unreadable };

// Reads the file's lines. Missing: no such file (or a folder); Unreadable: it exists but cannot be
// read.
TextFileRead ReadSubmissionLines(const QString& path, QStringList& lines);

// "[勘查项目申请]", the first line of every submission text file.
QString SubmissionHeaderLine();
