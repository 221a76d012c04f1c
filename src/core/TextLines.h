#pragma once
// Line handling of the system's text files: lines end at CR LF or at a lone CR; a lone LF stays
// inside its line. Files are written with CR LF.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace core {

// Splits text into lines at CR LF or CR. A final line without terminator is kept; a text that ends
// with a terminator gives no empty last line. LF alone never splits.
QStringList splitLines(const QString& text);

// Joins lines, each followed by CR LF.
QString joinLinesCrLf(const QStringList& lines);

// Accumulates lines and gives them as GBK bytes with CR LF ends.
class CrLfWriter {
public:
    void line(const QString& text = QString());
    void raw(const QString& text);  // text without a line end
    QByteArray gbk() const;
    QString text() const { return m_text; }

private:
    QString m_text;
};

}  // namespace core
