#pragma once
// Small text routines shared by the subsystems. Comparisons are exact (case-sensitive).
#include <QString>

// Occurrences of `find` in `text`, overlapping ones included ("aaa" holds "aa" twice). An empty
// `find` occurs nowhere (0).
int CountOccurrences(const QString& text, const QString& find);

// The text without its CR and LF characters.
QString RemoveLineBreaks(const QString& text);

// Replaces `find` by `replacement` until no occurrence remains, searching again from the start after
// every replacement, so text that a replacement produces is searched again ("aaab", "ab" -> "b" gives
// "b"). It always ends: an empty `find` leaves the text as it is; a `replacement` that contains
// `find` is put in place of every occurrence in one pass; and a rewriting that would go on growing
// without end stops once the text has grown far beyond its start.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

// A name fit for a file or folder name: trimmed of blanks (an empty result gives ""), without CR and
// LF, and the characters \ / : * ? < > | " replaced by ╲ ╱ ： - - [ ] │ ＂.
QString SafeFileName(const QString& name);

// The larger and the smaller of two values: MaxOf gives a when a > b, else b; MinOf a when a < b,
// else b.
template <typename T>
T MaxOf(const T& a, const T& b)
{
    return a > b ? a : b;
}
template <typename T>
T MinOf(const T& a, const T& b)
{
    return a < b ? a : b;
}
