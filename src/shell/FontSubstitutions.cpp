/*
 * A fixed table maps four Windows font family names to ordered substitute lists.
 * fontSubstitutesFor returns one entry's list; RegisterFontSubstitutions hands every entry to
 * QFont.
 */
#include "shell/FontSubstitutions.h"

#include <QFont>

namespace {

struct Substitution {
    const char16_t* family;
    QStringList substitutes;
};

const QList<Substitution>& substitutions()
{
    // A function-local static is built once, on the first call. Both public functions read this
    // same list, so a look-up and the registration always agree.
    static const QList<Substitution> list = {
        {u"宋体", {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                   QStringLiteral("Noto Sans CJK SC")}},
        {u"黑体", {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("AR PL UMing CN")}},
        {u"仿宋_GB2312", {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                          QStringLiteral("Noto Sans CJK SC")}},
        {u"楷体_GB2312", {QStringLiteral("AR PL KaitiM GB"), QStringLiteral("AR PL UKai CN"),
                          QStringLiteral("Noto Serif CJK SC")}},
    };
    return list;
}

}  // namespace

QStringList fontSubstitutesFor(const QString& windowsFamily)
{
    for (const Substitution& s : substitutions())
        if (windowsFamily == QString::fromUtf16(s.family))
            return s.substitutes;
    return {};
}

void RegisterFontSubstitutions()
{
    for (const Substitution& s : substitutions())
        QFont::insertSubstitutions(QString::fromUtf16(s.family), s.substitutes);
}
