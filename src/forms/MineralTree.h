#pragma once
// The mineral picker's data: the class tree and the name search over the mineral dictionary.
#include "shell/DictionaryRecords.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace forms {

struct MineralTreeNode {
    QString key;   // "A<class position>" for a class, unique "B<class>_<mineral>" for a mineral
    QString text;  // class name, or mineral code, one blank and name
    int parent = -1;  // index of the parent node in the node list, -1 for a class
};

// One class node per entry of `classes`, each followed by its minerals: the first block of
// consecutive minerals of that class in `minerals`.
QVector<MineralTreeNode> FillMineralTree(const QVector<MineralClassRec>& classes,
                                         const QVector<MineralCodeRec>& minerals);

// The text of a mineral entry: code, one blank, name.
QString mineralEntryText(const MineralCodeRec& m);

// Entries of the minerals whose name contains `typed` (exact, not trimmed), in dictionary order.
// Empty when the typed text, trimmed, is empty or starts with a number other than 0.
QStringList searchMinerals(const QString& typed, const QVector<MineralCodeRec>& minerals);

// Whether the typed text runs a search at all (see searchMinerals).
bool mineralSearchApplies(const QString& typed);

}  // namespace forms
