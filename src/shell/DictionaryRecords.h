#pragma once
// Records of the four in-memory code dictionaries.
#include <QString>
#include <QtGlobal>

struct MineralCodeRec {
    qint32 ClassCode = 0;  // 矿类 (0 for region rows)
    qint32 Code = 0;       // 矿产代码, or the region's 代码
    QString Name;          // trimmed name
};

struct MineralClassRec {
    qint32 Code = 0;   // 代码
    QString Name;      // 矿类名称 as stored (trailing blanks kept)
};

struct GeneralCodeRec {
    qint16 Category = 0;  // 类别
    qint32 Code = 0;      // 代码
    QString Name;         // trimmed 名称
};
