#include "folderreplacement/FreeName.h"

#include <QUtf8StringView>

#include <cerrno>

namespace core {

namespace {

// `stem` one character shorter: a whole UTF-8 character where it is UTF-8, else one byte.
QByteArray shortened(const QByteArray& stem)
{
    qsizetype cut = stem.size() - 1;
    if (QUtf8StringView(stem).isValidUtf8())
        while (cut > 0 && (uchar(stem[cut]) & 0xc0) == 0x80)
            --cut;
    return stem.left(cut);
}

}  // namespace

QByteArray freeName(const QByteArray& name, const std::function<int(const QByteArray&)>& look)
{
    // (Enough for every number a folder could hold of one name, and for a name of 255 bytes to be
    // shortened to nothing.)
    constexpr int kTries = 10000;
    const qsizetype dot = name.lastIndexOf('.');
    QByteArray stem = dot > 0 ? name.left(dot) : name;
    QByteArray extension = dot > 0 ? name.mid(dot) : QByteArray();
    int n = 2;
    for (int tries = 0; tries < kTries; ++tries) {
        const QByteArray candidate = stem + '(' + QByteArray::number(n) + ')' + extension;
        const int answer = look(candidate);
        if (answer == 0) {
            ++n;
            continue;
        }
        if (answer == ENOENT)
            return candidate;
        // (Too long for the disk: in bytes, or, on exFAT, in UTF-16 units.)
        if (answer != ENAMETOOLONG)
            return QByteArray();
        // (What follows the last dot may be most of the name, as in "1.<a long title>": once the part
        // before it is gone, that is shortened too, keeping its dot.)
        if (!stem.isEmpty())
            stem = shortened(stem);
        else if (extension.size() > 1)
            extension = '.' + shortened(extension.mid(1));
        else
            return QByteArray();
    }
    return QByteArray();
}

}  // namespace core
