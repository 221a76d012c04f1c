#pragma once
// The tree of the region picker (XZQ_SELECT): the root "岳衡署", the provinces and prefectures of the
// in-memory region dictionary, one "NULL" placeholder under each prefecture, and the counties, which
// are queried from the dictionary only when their prefecture is first opened.
//
// Node keys: "root"; "A" + 2 digits (province); "B" + 4 digits (prefecture); "C" + the record index
// (placeholder) or "C" + 6 digits (county).
#include "shell/DictionaryRecords.h"

#include <QString>
#include <QVector>

#include <functional>

struct RegionNode {
    QString key;
    QString text;
    QString parentKey;  // "" for the root
};

struct RegionLookups {
    // The counties of a prefecture (its four leading digits), ascending by code.
    std::function<QVector<MineralCodeRec>(const QString& prefix4)> counties;
    // GetRegionFullName of a six-digit code.
    std::function<QString(const QString& code)> fullName;
};

class RegionTree {
public:
    static const QString PlaceholderText;  // "NULL"

    explicit RegionTree(RegionLookups lookups = {});

    // Init_TreeView1: root, provinces, prefectures and their placeholders from the region dictionary.
    // Codes beginning with "20" or "30" are left out; a node whose parent is missing or whose key is
    // taken already is skipped, with its placeholder.
    void Init(const QVector<MineralCodeRec>& regionCodes);

    const QVector<RegionNode>& nodes() const { return m_nodes; }
    QVector<RegionNode> children(const QString& parentKey) const;
    bool contains(const QString& key) const;

    // Expand: when the node's first child is the placeholder, the placeholder goes and the counties
    // of the prefecture are queried and added. Answers true when the node's children changed.
    bool expand(const QString& key);

    // NodeClick: the text the picker shows for a node, "<code> <full name>", or "" for a node that
    // gives no six-digit code (the root).
    QString nodeClickText(const QString& key) const;

    // The six-digit code of a node key ("" for the root).
    static QString codeOfKey(const QString& key);

private:
    bool add(const RegionNode& node);

    RegionLookups m_lookups;
    QVector<RegionNode> m_nodes;
};
