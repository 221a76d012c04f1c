#include "core/Codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace core {

namespace {
constexpr const char* kCodec = "GBK";
}

QByteArray toGbk(const QString& text)
{
    // The encoder writes '?' for every character GBK cannot hold, like the ANSI conversion.
    QStringEncoder encoder(kCodec);
    return encoder.encode(text);
}

QString fromGbk(const QByteArray& bytes, bool* ok)
{
    // Stateless: a lead byte cut off at the end counts as an error instead of waiting for more input.
    QStringDecoder decoder(kCodec, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (ok)
        *ok = !decoder.hasError();
    return text;
}

bool gbkCanEncode(const QString& text)
{
    QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
    (void)QByteArray(encoder.encode(text));
    return !encoder.hasError();
}

QString charactersOutsideGbk(const QString& text)
{
    QString out;
    if (gbkCanEncode(text))
        return out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!gbkCanEncode(character) && !out.contains(character))
            out += character;
        i += length;
    }
    return out;
}

}  // namespace core
