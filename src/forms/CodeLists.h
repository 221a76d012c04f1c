#pragma once
// Entries of a dictionary combo: one per general code of a category with a non-zero code, in
// dictionary order, as the code in plain digits, ". " and the name; the codes as item data.
#include "shell/DictionaryRecords.h"

#include <QStringList>
#include <QVector>

namespace forms {

struct CodeEntries {
    QStringList texts;
    QVector<qint32> codes;
};

// The dictionary's walk: the category's block of consecutive entries (the first entry of another
// category after a found one ends it).
CodeEntries codeEntries(const QVector<GeneralCodeRec>& codes, int category);

}  // namespace forms
