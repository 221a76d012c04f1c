/*
 * Reads a stored submission text file into lines and supplies the header line that every such file
 * starts with.
 */
#include "submission/SubmissionTextFile.h"

#include "core/Codec.h"
#include "core/TextLines.h"

#include <QFile>
#include <QFileInfo>

TextFileRead ReadSubmissionLines(const QString& path, QStringList& lines)
{
    lines.clear();
    const QFileInfo info(path);
    // An empty path counts as missing, and lines stays empty on every failure return because it is
    // cleared first.
    if (path.isEmpty() || !info.exists() || info.isDir())
        return TextFileRead::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TextFileRead::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return TextFileRead::Unreadable;
    lines = core::splitLines(core::fromGbk(bytes));
    return TextFileRead::Ok;
}

QString SubmissionHeaderLine() { return QStringLiteral("[勘查项目申请]"); }
