/*
 * Turns a GBK text file of coordinate pairs into rows of the grid. ReadC gets a path from the
 * prompter and hands it to ImportCoordinateFile, which reads and decodes the bytes and parses them
 * with ReadCoordinateText. It then warns about pairs outside both coordinate ranges, appends every
 * pair through AppendCoordinatePairs and runs markKindChanged. CoordinateKind decides both the
 * warning and how many decimals a stored pair gets.
 */
#include "area/CoordinateImport.h"

#include "area/AreaGrid.h"
#include "area/CoordinateText.h"
#include "area/GridCellText.h"
#include "core/Codec.h"
#include "core/Prompter.h"
#include "core/TextLines.h"
#include "core/Trim.h"

#include <QFile>

quint8 CoordinateKind(double x, double y)
{
    // Both bounds of each range are excluded: (116.3015, 39.5) is kind 1, while (4500000, 39.5)
    // falls in neither range and is kind 0.
    if (x > 1000000.0 && x < 10000000.0 && y > 10000000.0 && y < 100000000.0)
        return 2;
    if (x > 70.0 && x < 140.0 && y > 0.0 && y < 55.0)
        return 1;
    return 0;
}

namespace {

// The comparisons are exact, so -1.0001 is an ordinary point.
bool isMarker(double x) { return x == 0.0 || x == -1.0; }

}  // namespace

CoordinateFileContent ReadCoordinateText(const QString& text)
{
    CoordinateFileContent content;
    const QStringList lines = core::splitLines(text);
    // Set when a refused line still has lines after it; a refusal on the very last line keeps the
    // file acceptable.
    bool stoppedBeforeEnd = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = core::trimBlanks(lines[i]);
        if (line.isEmpty())
            continue;
        bool ok = true;
        const qsizetype commas = line.count(QLatin1Char(','));
        // "7,116.3,39.5" loses its leading field and reads as "116.3,39.5"; a line with one comma
        // passes as it is.
        if (commas == 2) {
            line = line.mid(line.indexOf(QLatin1Char(',')) + 1);
        } else if (commas == 0) {
            // A bare end marker becomes a pair with y 0; any other line without a comma is
            // refused.
            if (line == QLatin1String("0") || line == QLatin1String("-1"))
                line += QLatin1String(",0");
            else
                ok = false;
        }
        std::optional<double> x, y;
        if (ok) {
            const qsizetype comma = line.indexOf(QLatin1Char(','));
            x = ReadCoordinate(line.left(comma));
            y = ReadCoordinate(line.mid(comma + 1));
            ok = x && y;
        }
        if (!ok) {
            // Reading stops at the first refused line, and the pairs read before it stay in
            // content.pairs.
            stoppedBeforeEnd = i + 1 < lines.size();
            break;
        }
        content.pairs.append({*x, *y});
    }
    // Fewer than two pairs is refused even when every line was read.
    content.accepted = !stoppedBeforeEnd && content.pairs.size() > 1;
    if (content.accepted && !isMarker(content.pairs.last().first))
        content.pairs.append({0.0, 0.0});
    return content;
}

int AppendCoordinatePairs(AreaGrid& grid, const QVector<QPair<double, double>>& pairs)
{
    // The entry row is the grid's last row; the first pair lands there, and its index is what the
    // function returns.
    const int first = grid.rows() - 1;
    grid.beginUpdate();
    for (const auto& p : pairs) {
        if (isMarker(p.first)) {
            grid.appendDataRow(QString::number(qint64(p.first)), QStringLiteral("0"));
            continue;
        }
        // Geographic points keep four decimals, while projected and out-of-range ones keep two:
        // 116.30155 is stored as "116.3016".
        const int decimals = CoordinateKind(p.first, p.second) == 1 ? 4 : 2;
        grid.appendDataRow(FixedDecimalText(p.first, decimals), FixedDecimalText(p.second, decimals));
    }
    grid.endUpdate();
    return first;
}

bool ImportCoordinateFile(AreaGrid& grid, const QString& path, core::Prompter& prompter,
                          const std::function<void()>& markKindChanged)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A read error ends the import without a message, just like a file that cannot be opened.
    if (file.error() != QFileDevice::NoError)
        return false;
    const CoordinateFileContent content = ReadCoordinateText(core::fromGbk(bytes));
    if (!content.accepted) {
        prompter.message(QStringLiteral("文件格式不符合系统要求..."), QStringLiteral("错误"), core::MsgIcon::Exclamation);
        return false;
    }
    // Out-of-range points are only warned about; they are still appended below.
    for (const auto& p : content.pairs)
        if (!isMarker(p.first) && CoordinateKind(p.first, p.second) == 0)
            prompter.message(QStringLiteral("文件中数据超出范围..."), QStringLiteral("错误"), core::MsgIcon::Exclamation);
    AppendCoordinatePairs(grid, content.pairs);
    if (markKindChanged)
        markKindChanged();
    return true;
}

bool ReadC(AreaGrid& grid, core::Prompter& prompter, const std::function<void()>& markKindChanged)
{
    core::FileDialogRequest request;
    request.filter = QStringLiteral("文本文件 (*.txt)");
    const QString path = prompter.openFile(request);
    if (path.isEmpty())
        return false;
    return ImportCoordinateFile(grid, path, prompter, markKindChanged);
}
