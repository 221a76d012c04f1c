#include "core/Codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace core {

namespace {
constexpr const char* kCodec = "GBK";
}

QByteArray toGbk(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
    // Encode character by character only where needed: the fast path handles the whole text at once.
    if (gbkCanEncode(text)) {
        out = encoder.encode(text);
        return out;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString piece = text.mid(i, len);
        QStringEncoder one(kCodec, QStringConverter::Flag::ConvertInvalidToNull);
        QByteArray bytes = one.encode(piece);
        if (one.hasError() || bytes.isEmpty() || (bytes.size() == 1 && bytes.at(0) == '\0' && piece != QChar(0)))
            out.append('?');
        else
            out.append(bytes);
        i += len - 1;
    }
    return out;
}

QString fromGbk(const QByteArray& bytes, bool* ok)
{
    QStringDecoder decoder(kCodec);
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

}  // namespace core
