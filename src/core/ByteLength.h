#pragma once
// Byte length in the ANSI code page (GBK): two for a Chinese character, one for ASCII.
#include <QString>

namespace core {
int AnsiByteLength(const QString& text);
}
