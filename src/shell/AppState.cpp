/*
 * Maps the kind numbers to their Chinese kind words.
 */
#include "shell/AppState.h"

QString kindWord(int kind)
{
    static const char16_t* words[] = {u"", u"新立", u"变更", u"延续", u"保留", u"地质调查", u"转让", u"注销"};
    // Any number outside 0..7 gives "".
    if (kind < 0 || kind > KindCount)
        return QString();
    return QString::fromUtf16(words[kind]);
}
