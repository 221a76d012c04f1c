/*
 * Builds a dictionary combo's texts and item codes from one category's run of general codes.
 */
#include "forms/CodeLists.h"

namespace forms {

CodeEntries codeEntries(const QVector<GeneralCodeRec>& codes, int category)
{
    CodeEntries out;
    bool found = false;
    for (const GeneralCodeRec& rec : codes) {
        if (rec.Category == category) {
            if (rec.Code != 0) {
                out.texts.append(QString::number(rec.Code) + QStringLiteral(". ") + rec.Name);
                out.codes.append(rec.Code);
                found = true;
            }
        } else if (found) {
            break;
        }
    }
    return out;
}

}  // namespace forms
