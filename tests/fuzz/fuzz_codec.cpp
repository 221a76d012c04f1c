// The GBK codec and the line splitter of the text files: bytes as a file holds them, and text as the
// program holds it (the input read as UTF-16).
#include "FuzzSupport.h"

#include "core/Codec.h"
#include "core/TextLines.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    const QByteArray bytes = fuzz::bytesOf(data, size);

    // Bytes of a file: what decodes without a fault encodes back to the same bytes.
    bool ok = false;
    const QString text = core::fromGbk(bytes, &ok);
    if (ok) {
        fuzz::require(core::gbkCanEncode(text), "decoded text does not encode");
        fuzz::require(core::toGbk(text) == bytes, "decoded text encodes to other bytes");
    }
    for (const QString& line : core::splitLines(text))
        fuzz::require(!line.contains(QLatin1Char('\r')), "a line holds a CR");

    // Text of the program: what GBK can hold comes back unchanged; anything else still encodes.
    QString utf16(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(utf16.data(), data, std::size_t(utf16.size()) * 2);
    const QByteArray encoded = core::toGbk(utf16);
    if (core::gbkCanEncode(utf16)) {
        bool back = false;
        fuzz::require(core::fromGbk(encoded, &back) == utf16 && back, "encodable text does not come back");
    }
    core::CrLfWriter writer;
    writer.line(utf16);
    (void)writer.gbk();
    return 0;
}
