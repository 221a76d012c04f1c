// Times a store of 16 documents of 12.5 MB (200 MB) against the same files copied with cp and each
// copy synced with sync, on the same disk, nine rounds each in turn (which goes first alternates), and
// prints the ratio of the medians: into an empty storage folder, and over a stored submission whose
// every document changed; and the second again on the path of a file system without hard links. The
// user waits for the store only: the removal of the old folder that it leaves running is waited for
// after its time is taken, and shown apart. The goal: no more than 1.1 times as long, for the first
// two. Exits 1 when a goal is missed or a store did not store every document.
#include "StoreSequence.h"
#include "core/FileOperationHooks.h"
#include "folderreplacement/FolderReplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDocuments = 16;
constexpr qint64 kSize = 12'500'000;
constexpr int kRounds = 9;

bool run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

// Writes new bytes into every source, as if each document had been saved anew.
bool changeSources(const QStringList& sources, int round)
{
    for (qsizetype i = 0; i < sources.size(); ++i) {
        QFile f(sources[i]);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const QByteArray block(1 << 20, char('A' + (i + round) % 26));
        for (qint64 left = kSize; left > 0; left -= block.size())
            f.write(block.constData(), qMin<qint64>(left, block.size()));
    }
    return true;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-store-XXXXXX"));
    testing::StoreSequence s(dir.path());
    QStringList sources;
    for (int i = 0; i < kDocuments; ++i) {
        s.add();
        s.link(testing::StoreSequence::Other, i);
        sources << s.entry(testing::StoreSequence::Other, i).source;
    }
    if (!changeSources(sources, 0))
        return 2;
    run(QStringLiteral("sync"), {});

    // `over`: the folder holds the stored submission of the round before, whose documents all changed.
    double removal = 0;  // the wait for the old folder's removal after the last store
    const auto timeStore = [&](std::vector<double>& times, bool over, int round) -> bool {
        if (!over)
            QDir(s.folder()).removeRecursively();
        else if (!QFileInfo::exists(s.folder() + QStringLiteral("/VLMRN.xck"))) {
            s.storage.CopyAttachmentsToStorage();
            core::waitForFolderRemovals();
        }
        if (over && !changeSources(sources, round + 1))
            return false;
        run(QStringLiteral("sync"), {});
        QElapsedTimer t;
        t.start();
        attachments::StoreReport report;
        s.storage.CopyAttachmentsToStorage(&report);
        times.push_back(t.nsecsElapsed() / 1e9);
        t.start();
        core::waitForFolderRemovals();
        removal = t.nsecsElapsed() / 1e9;
        if (report.stored != kDocuments)
            std::printf("the store kept %d of %d documents\n", report.stored, kDocuments);
        return report.stored == kDocuments;
    };
    const auto timeCopy = [&](std::vector<double>& times) -> bool {
        const QString target = dir.path() + QStringLiteral("/cp");
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        run(QStringLiteral("sync"), {});
        QElapsedTimer t;
        t.start();
        for (const QString& source : std::as_const(sources)) {
            const QString to = target + QLatin1Char('/') + QFileInfo(source).fileName();
            if (!run(QStringLiteral("cp"), {source, to}) || !run(QStringLiteral("sync"), {to}))
                return false;
        }
        times.push_back(t.nsecsElapsed() / 1e9);
        return true;
    };
    const auto measure = [&](const char* what, bool over) -> double {
        std::vector<double> store, copy;
        for (int round = 0; round < kRounds; ++round) {
            const bool ok = round % 2 == 0 ? timeStore(store, over, round) && timeCopy(copy)
                                           : timeCopy(copy) && timeStore(store, over, round);
            if (!ok)
                return -1;
            std::printf("%s, round %d: store %.3f s (then the removal %.3f s), cp + sync %.3f s\n", what, round + 1,
                        store.back(), removal, copy.back());
        }
        const double ratio = median(store) / median(copy);
        std::printf("%s: store / (cp + sync), medians: %.3f\n", what, ratio);
        return ratio;
    };
    const double empty = measure("into an empty folder", false);
    const double over = measure("over a stored submission, every document changed", true);
    core::refuseHardLinks(true);
    const double noLinks = measure("the same without hard links", true);
    core::refuseHardLinks(false);
    std::printf("ratios: empty %.3f, over %.3f (goal <= 1.10 for both), without hard links %.3f\n", empty, over, noLinks);
    return empty >= 0 && over >= 0 && noLinks >= 0 && empty <= 1.10 && over <= 1.10 ? 0 : 1;
}
