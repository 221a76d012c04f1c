#pragma once
// The one place where text meets the ANSI code page of the files Velmora reads and writes (GBK).
#include <QByteArray>
#include <QString>

namespace core {

// Encodes to GBK. Characters GBK cannot hold become '?', as the ANSI conversion of Windows does.
QByteArray toGbk(const QString& text);

// Decodes GBK bytes. Undecodable bytes become U+FFFD; `ok`, when given, tells whether every byte decoded.
QString fromGbk(const QByteArray& bytes, bool* ok = nullptr);

// True when every character of the text has a GBK form.
bool gbkCanEncode(const QString& text);

// The characters of the text that have no GBK form, each once, in the order they first appear (a
// character outside the basic plane as its two halves together).
QString charactersOutsideGbk(const QString& text);

}  // namespace core
