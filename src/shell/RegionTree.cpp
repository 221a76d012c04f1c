/*
 * Keeps the region picker's nodes in a flat vector, each node naming its parent by key. Keys are
 * "A" with two digits for provinces under "root", "B" with four digits for prefectures, and "C"
 * keys for counties and placeholders. Init builds provinces and prefectures from the loaded region
 * codes and gives each prefecture a placeholder child, so it can be expanded before its counties
 * are known. expand swaps the placeholder for counties fetched through the lookups callback, and
 * nodeClickText turns a key back into a six-digit code with its full name. add refuses duplicate
 * keys and nodes whose parent is absent, so parents must be added first.
 */
#include "shell/RegionTree.h"

#include <algorithm>

const QString RegionTree::PlaceholderText = QStringLiteral("NULL");

RegionTree::RegionTree(RegionLookups lookups) : m_lookups(std::move(lookups)) {}

bool RegionTree::contains(const QString& key) const
{
    // Linear search over all nodes.
    return std::any_of(m_nodes.begin(), m_nodes.end(), [&](const RegionNode& n) { return n.key == key; });
}

bool RegionTree::add(const RegionNode& node)
{
    if (contains(node.key))
        return false;
    // A node whose parent is not yet present is dropped. Ascending code order puts each province
    // before its prefectures.
    if (!node.parentKey.isEmpty() && !contains(node.parentKey))
        return false;
    m_nodes.append(node);
    return true;
}

void RegionTree::Init(const QVector<MineralCodeRec>& regionCodes)
{
    m_nodes.clear();
    for (int i = 0; i < regionCodes.size(); ++i) {
        const MineralCodeRec& rec = regionCodes[i];
        const QString s = QString::number(rec.Code);
        if (s.startsWith(QLatin1String("20")) || s.startsWith(QLatin1String("30")))
            continue;
        if (s.endsWith(QLatin1String("0000"))) {
            // A code beginning with "10" becomes the root. It sorts before the other province
            // codes, whose add needs "root" to exist.
            if (s.startsWith(QLatin1String("10")))
                add({QStringLiteral("root"), QStringLiteral("岳衡署"), QString()});
            else
                add({QLatin1Char('A') + s.left(2), rec.Name, QStringLiteral("root")});
        } else if (s.endsWith(QLatin1String("00"))) {
            const QString key = QLatin1Char('B') + s.left(4);
            // For example, 110100 gets key "B1101" under "A11". Its placeholder is added only when
            // the prefecture itself was accepted.
            if (add({key, rec.Name, QLatin1Char('A') + s.left(2)}))
                add({QLatin1Char('C') + QString::number(i), PlaceholderText, key});
        }
    }
}

QVector<RegionNode> RegionTree::children(const QString& parentKey) const
{
    QVector<RegionNode> result;
    for (const RegionNode& n : m_nodes)
        if (n.parentKey == parentKey)
            result.append(n);
    return result;
}

bool RegionTree::expand(const QString& key)
{
    const auto first = std::find_if(m_nodes.begin(), m_nodes.end(),
                                    [&](const RegionNode& n) { return n.parentKey == key; });
    // Only a first child that is still the placeholder triggers loading, so a second expand of the
    // same key returns false and changes nothing.
    if (first == m_nodes.end() || first->text != PlaceholderText)
        return false;
    m_nodes.erase(first);
    // The placeholder is removed even when no counties look-up is set, leaving the prefecture
    // without children.
    if (!m_lookups.counties)
        return true;
    // For example, "B1101" passes "1101" to the look-up.
    const QVector<MineralCodeRec> rows = m_lookups.counties(key.mid(1));
    for (const MineralCodeRec& row : rows)
        add({QLatin1Char('C') + QString::number(row.Code), row.Name, key});
    return true;
}

QString RegionTree::codeOfKey(const QString& key)
{
    // "A11" gives "110000", "B1101" gives "110100", "C110105" gives "110105", and "root" gives ""
    // because its remainder has three characters.
    QString p = key.mid(1);
    if (p.size() == 2)
        p += QStringLiteral("0000");
    else if (p.size() == 4)
        p += QStringLiteral("00");
    return p.size() == 6 ? p : QString();
}

QString RegionTree::nodeClickText(const QString& key) const
{
    const QString code = codeOfKey(key);
    if (code.isEmpty())
        return QString();
    // The text is the code, a blank, then the full name; the name part is "" when no full-name
    // look-up is set.
    return code + QLatin1Char(' ') + (m_lookups.fullName ? m_lookups.fullName(code) : QString());
}
