/*
 * Measures text by the size of its toGbk encoding.
 */
#include "core/ByteLength.h"

#include "core/Codec.h"

namespace core {
int AnsiByteLength(const QString& text) { return int(toGbk(text).size()); }
}
