// The block calculation of a region text, compared with the plain cell-by-cell calculation. The
// first byte chooses the input's form: even, the rest is the region text itself; odd, the rest
// describes corners near 116°E 40°N (two bytes a corner, 0xFF closes a region, the byte after it
// choosing the marker "0" or "-1"), so the search spends its time on shapes rather than on syntax.
#include "FuzzSupport.h"

#include "area/CalaBlock.h"
#include "area/CalaBlockReference.h"

namespace {

QString dms(int seconds)
{
    return QStringLiteral("%1.%2%3")
        .arg(seconds / 3600)
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString regionTextOfCorners(const std::uint8_t* data, std::size_t size)
{
    QString body, points;
    int regions = 0, n = 0;
    auto close = [&](bool excluded) {
        body += QString::number(n) + QLatin1Char(',') + points + (excluded ? QStringLiteral("-1,0,0,")
                                                                         : QStringLiteral("0,0,0,"));
        points.clear();
        n = 0;
        ++regions;
    };
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            close(i + 1 < size && (data[++i] & 1));
            continue;
        }
        if (i + 1 >= size)
            break;
        const int lon = 116 * 3600 + data[i] * 7, lat = 40 * 3600 + data[i + 1] * 7;
        ++i;
        points += dms(lon) + QLatin1Char(',') + dms(lat) + QLatin1Char(',');
        ++n;
    }
    if (n > 0)
        close(false);
    return QString::number(regions) + QLatin1Char(',') + body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString text = (data[0] & 1) ? regionTextOfCorners(data + 1, size - 1)
                                       : QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const BlockResult fast = CalculateBlocksChecked(text);
    // The plain calculation visits every cell: on a vast extent it is left out, so the search keeps
    // its pace; the fast one still runs.
    BlockWork work;
    if (ParseRegionText(text, work) == BlockStatus::Ok && (double(work.AreaWidth) / 15 + 1) * (double(work.AreaHeight) / 15 + 1) > 2e6)
        return 0;
    const BlockResult plain = CalculateBlocksReference(text);
    fuzz::require(fast.status == plain.status, "the calculations disagree on the status");
    fuzz::require(fast.counts.Basic == plain.counts.Basic && fast.counts.Quarter == plain.counts.Quarter
                      && fast.counts.Small == plain.counts.Small && fast.insideCells == plain.insideCells,
                  QStringLiteral("the calculations disagree: fast %1/%2/%3 (%4 cells), plain %5/%6/%7 (%8 cells)")
                      .arg(fast.counts.Basic).arg(fast.counts.Quarter).arg(fast.counts.Small).arg(fast.insideCells)
                      .arg(plain.counts.Basic).arg(plain.counts.Quarter).arg(plain.counts.Small).arg(plain.insideCells));
    fuzz::require(fast.insideCells == 16 * qint64(fast.counts.Basic) + 4 * qint64(fast.counts.Quarter) + fast.counts.Small,
                  "inside cells do not add up to the blocks");
    return 0;
}
