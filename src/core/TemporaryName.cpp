/*
 * Makes and reads back the names of temporary files placed beside a target. temporaryPathFor draws
 * random names until one is unused; parseTemporaryName checks the same prefix, purpose letter,
 * random alphabet and suffix, so the two must change together.
 */
#include "core/TemporaryName.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace core {

namespace {

const QString prefix = QStringLiteral(".velmora-");
const QString suffix = QStringLiteral(".tmp");
constexpr int randomLength = 8;
constexpr qsizetype longestName = 255;  // bytes of one name, as the file systems allow

QChar purposeLetter(TemporaryPurpose purpose) { return purpose == TemporaryPurpose::Staged ? u's' : u'w'; }

QString randomCharacters()
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString text(randomLength, Qt::Uninitialized);
    for (QChar& c : text)
        c = QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    return text;
}

bool isRandomCharacter(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); }

}  // namespace

QString temporaryPathFor(const QString& target, TemporaryPurpose purpose)
{
    const QFileInfo info(target);
    const QString folder = info.path() + QLatin1Char('/');
    const QString name = info.fileName();
    for (;;) {
        const QString stem = prefix + purposeLetter(purpose) + randomCharacters();
        QString candidate = stem + QLatin1Char('-') + name + suffix;
        // The stem is 18 characters and the long form adds 5 plus the name. So a name over 232
        // UTF-8 bytes, or an empty one, gives the short form.
        if (name.isEmpty() || candidate.toUtf8().size() > longestName)
            candidate = stem + suffix;
        const QString path = folder + candidate;
        // exists() follows links, so a dangling link reads as absent; the isSymLink test keeps
        // such a link from being chosen.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

TemporaryName parseTemporaryName(const QString& fileName)
{
    TemporaryName result;
    // Index 9 holds the purpose letter and 10 to 17 the random characters. The short form, 22
    // characters, is the least a name can have.
    const qsizetype randomStart = prefix.size() + 1;
    const qsizetype randomEnd = randomStart + randomLength;
    if (!fileName.startsWith(prefix) || !fileName.endsWith(suffix) || fileName.size() < randomEnd + suffix.size())
        return result;
    const QChar letter = fileName.at(prefix.size());
    if (letter != u'w' && letter != u's')
        return result;
    for (qsizetype i = randomStart; i < randomEnd; ++i)
        if (!isRandomCharacter(fileName.at(i)))
            return result;
    const QStringView rest = QStringView(fileName).mid(randomEnd);
    if (rest != suffix) {
        // "-" + the target's name + ".tmp": the name is not empty and is a single name
        if (rest.size() <= 1 + suffix.size() || rest.front() != u'-')
            return result;
        // For ".velmora-wab12cd34-report.txt.tmp" the rest is "-report.txt.tmp" and the target
        // name is "report.txt"; "-.tmp" alone is refused.
        const QStringView name = rest.mid(1, rest.size() - 1 - suffix.size());
        if (name.contains(u'/'))
            return result;
        result.targetName = name.toString();
    }
    result.temporary = true;
    result.purpose = letter == u's' ? TemporaryPurpose::Staged : TemporaryPurpose::Write;
    return result;
}

}  // namespace core
