/*
 * Builds the mineral picker's class tree as a flat node list and runs the name search, both from
 * dictionary records. Nodes point to their parent by position in that list. The search runs only
 * for typed text that mineralSearchApplies accepts.
 */
#include "forms/MineralTree.h"

#include "core/LeadingNumber.h"
#include "core/Trim.h"

namespace forms {

QString mineralEntryText(const MineralCodeRec& m)
{
    return QString::number(m.Code) + QLatin1Char(' ') + m.Name;
}

QVector<MineralTreeNode> FillMineralTree(const QVector<MineralClassRec>& classes,
                                         const QVector<MineralCodeRec>& minerals)
{
    QVector<MineralTreeNode> nodes;
    for (int c = 0; c < classes.size(); ++c) {
        // The class node's position, taken before it is appended, is the parent index its minerals
        // store.
        const int parent = int(nodes.size());
        nodes.append({QStringLiteral("A") + QString::number(c), classes[c].Name, -1});
        int m = 0;
        bool found = false;
        for (const MineralCodeRec& rec : minerals) {
            if (rec.ClassCode == classes[c].Code) {
                nodes.append({QStringLiteral("B%1_%2").arg(c).arg(m), mineralEntryText(rec), parent});
                ++m;
                found = true;
            } else if (found) {
                break;
            }
        }
    }
    return nodes;
}

bool mineralSearchApplies(const QString& typed)
{
    return !core::trimBlanks(typed).isEmpty() && core::leadingNumber(typed) == 0.0;
}

QStringList searchMinerals(const QString& typed, const QVector<MineralCodeRec>& minerals)
{
    QStringList out;
    if (!mineralSearchApplies(typed))
        return out;
    for (const MineralCodeRec& m : minerals)
        if (m.Name.contains(typed, Qt::CaseSensitive))
            out.append(mineralEntryText(m));
    return out;
}

}  // namespace forms
