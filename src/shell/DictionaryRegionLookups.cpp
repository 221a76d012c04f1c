/*
 * Adapts the dictionary's county query and full-name look-up to the RegionTree callbacks, turning
 * each county row into a MineralCodeRec with class code 0.
 */
#include "shell/DictionaryRegionLookups.h"

#include "shell/Dictionary.h"

RegionLookups DictionaryRegionLookups(const AppState& state)
{
    RegionLookups lookups;
    lookups.counties = [&state](const QString& prefix4) {
        QVector<MineralCodeRec> rows;
        for (const RegionRow& row : QueryCounties(state, prefix4))
            rows.append({0, row.code, row.name});
        return rows;
    };
    lookups.fullName = [&state](const QString& code) { return GetRegionFullName(state, code); };
    return lookups;
}
