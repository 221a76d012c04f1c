/*
 * Maps a form kind to its design and rules through one static table, searched linearly. The
 * getters run only when a kind is looked up, so a kind's rules are built the first time that kind
 * is asked for.
 */
#include "forms/FormCatalog.h"

#include "forms/ChangTabDesign.h"
#include "forms/ChangTabRules.h"
#include "forms/FormDesign.h"
#include "forms/FormRules.h"
#include "forms/CessTabDesign.h"
#include "forms/DelTabDesign.h"
#include "forms/DrawAreaDesign.h"
#include "forms/NewTabDesign.h"

namespace {
struct CatalogEntry {
    int kind;
    const FormDesign& (*design)();
    const FormRules& (*rules)();
};

// One line per form.
const CatalogEntry kCatalog[] = {
    {1, NewTabDesign, NewTabRules},
    {2, ChangTabDesign, ChangTabRules},
    {3, ChangTab1Design, ChangTab1Rules},
    {4, ChangTab2Design, ChangTab2Rules},
    {5, DrawAreaDesign, DrawAreaRules},
    {6, CessTabDesign, CessTabRules},
    {7, DelTabDesign, DelTabRules},
};

const CatalogEntry* entryOf(int kind)
{
    // Kinds are matched in table order; a kind missing from the table, such as 0 or 8, makes both
    // lookups return nullptr.
    for (const CatalogEntry& e : kCatalog)
        if (e.kind == kind)
            return &e;
    return nullptr;
}
}  // namespace

const FormDesign* FormDesignOfKind(int kind)
{
    const CatalogEntry* e = entryOf(kind);
    return e ? &e->design() : nullptr;
}

const FormRules* FormRulesOfKind(int kind)
{
    const CatalogEntry* e = entryOf(kind);
    return e ? &e->rules() : nullptr;
}
