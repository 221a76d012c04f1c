// Times a store of 16 documents of 12.5 MB (200 MB) into an empty storage folder against the same
// files copied with cp and each copy synced with sync, on the same disk, five rounds each in turn
// (which goes first alternates),
// and prints the ratio of the medians. The goal: the store takes no more than 1.1 times as long.
// Exits 1 when the goal is missed or the store did not store every document.
#include "StoreSequence.h"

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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-store-XXXXXX"));
    testing::StoreSequence s(dir.path());
    QStringList sources;
    for (int i = 0; i < kDocuments; ++i) {
        s.add();
        s.link(testing::StoreSequence::Other, i);
        const QString path = s.entry(testing::StoreSequence::Other, i).source;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 2;
        const QByteArray block(1 << 20, char('a' + i));
        for (qint64 left = kSize; left > 0; left -= block.size())
            f.write(block.constData(), qMin<qint64>(left, block.size()));
        sources << path;
    }
    run(QStringLiteral("sync"), {});

    std::vector<double> store, copy;
    const auto timeStore = [&]() -> bool {
        QDir(s.folder()).removeRecursively();
        run(QStringLiteral("sync"), {});
        QElapsedTimer t;
        t.start();
        attachments::StoreReport report;
        s.storage.CopyAttachmentsToStorage(&report);
        store.push_back(t.nsecsElapsed() / 1e9);
        if (report.stored != kDocuments)
            std::printf("the store kept %d of %d documents\n", report.stored, kDocuments);
        return report.stored == kDocuments;
    };
    const auto timeCopy = [&]() -> bool {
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
        copy.push_back(t.nsecsElapsed() / 1e9);
        return true;
    };
    for (int round = 0; round < 5; ++round) {
        const bool ok = round % 2 == 0 ? timeStore() && timeCopy() : timeCopy() && timeStore();
        if (!ok)
            return 1;
        std::printf("round %d: store %.3f s, cp + sync %.3f s\n", round + 1, store.back(), copy.back());
    }
    const double ratio = median(store) / median(copy);
    std::printf("store / (cp + sync), medians: %.3f (goal <= 1.10)\n", ratio);
    return ratio <= 1.10 ? 0 : 1;
}
