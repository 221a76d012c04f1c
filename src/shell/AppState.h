#pragma once
// The state the windows of the program share. One AppState is created by the program at start-up and
// handed to everything that needs it; tests create fresh ones. Names and start values follow the
// program's original module variables; flags are plain bools here.
#include "shell/DictionaryRecords.h"

#include <QDomDocument>
#include <QString>
#include <QVector>

#include <array>
#include <memory>

class Dictionary;

enum Kind : int {
    KindNone = 0,
    KindNew = 1,
    KindChange = 2,
    KindExtension = 3,
    KindRetention = 4,
    KindGeoSurvey = 5,
    KindTransfer = 6,
    KindCancel = 7,
};
constexpr int KindCount = 7;

// Per-kind array indexed 1..7 (element 0 unused).
template <typename T>
using PerKind = std::array<T, KindCount + 1>;

struct BlockCounts {
    int Small = 0;    // 15" x 15"
    int Quarter = 0;  // 30" x 30"
    int Basic = 0;    // 1' x 1'
};

struct FieldTableRow {
    QString element;  // exchange XML element name
    QString label;    // field label (tooltip of the control)
};
constexpr int FieldTableRows = 101;  // rows 0..100
using FieldTableOfKind = std::array<FieldTableRow, FieldTableRows>;

struct AppState {
    // The program folder (folder of the executable); every data path is built from it.
    QString programFolder;

    int CurrentKind = KindNone;
    PerKind<QString> DocPath{};
    PerKind<bool> DocChanged{};
    PerKind<bool> FormLoaded{};
    QString PendingPath;
    // The kind whose form loads PendingPath at its next activation, set by the opener only once every
    // question about the file was answered Yes; KindNone otherwise. A path that a save command holds
    // in PendingPath is never loaded, and an activation that only follows the user's switch back from
    // another program finds nothing to load.
    int PendingKind = KindNone;
    PerKind<QString> KindKey{};
    PerKind<QString> KindWorkFolder{};
    QString HelpFilePath;
    int PrinterCount = 0;
    bool ShowPointLabels = false;
    int PickerResult = 0;
    QString LastErrorReport;
    int GridEditCommand = 0;
    float PrintScaleX = 0.0f;
    float PrintScaleY = 0.0f;
    bool PrintingSketch = false;
    int PrintMode = 0;
    PerKind<FieldTableOfKind> FieldTable{};
    QDomDocument XmlDoc;
    bool XmlMirror = false;
    QString RegionText;
    QVector<qint32> PolyX;
    QVector<qint32> PolyY;
    qint32 SketchX1 = 0, SketchY1 = 0, SketchX2 = 0, SketchY2 = 0;
    float MaxLon = 0.0f, MinLon = 0.0f, MaxLat = 0.0f, MinLat = 0.0f;
    BlockCounts LastBlockCounts;
    qint32 PickerAnchorTop = 0;
    qint32 PickerAnchorRight = 0;
    QString PickedRegionCode;
    QString PickedFolder;

    // The four code dictionaries and the open connection (filled by OpenDictionary).
    QVector<MineralCodeRec> MineralCodes;
    QVector<MineralClassRec> MineralClasses;
    QVector<GeneralCodeRec> GeneralCodes;
    QVector<MineralCodeRec> RegionCodes;
    std::shared_ptr<Dictionary> DictConnection;

    // Attachment context.
    QString AnnexKindWord, AnnexProject, AnnexApplicant, AnnexDate, AnnexFolder;
    int AnnexLimitMB = 0;  // size limit of the kind's documents, set by the attachment manager
    // Per kind: the storage folder whose VLMRN.xck became the working manifest ("" when the working
    // manifest did not come from a storage folder). Its "Local:\\" links name documents there. It goes
    // with the working manifest.
    PerKind<QString> AnnexSourceFolder{};

    // Paths below the program folder.
    QString programPath(const QString& relative) const { return programFolder + QLatin1Char('/') + relative; }
};

// The kind words 新立, 变更, 延续, 保留, 地质调查, 转让, 注销 (index 1..7; 0 gives "").
QString kindWord(int kind);
