// Times the start of the program until its main window is first painted, against a bare QMainWindow
// started the same way (the same executable, a fresh process each run), and prints both and their
// ratio. With --steps it prints where the program's own start-up time goes.
//
//   bench_startup [runs]       parent: runs both kinds of child `runs` times (default 7), medians
//   bench_startup --steps      one program start, timed step by step
//
// The children run offscreen unless QT_QPA_PLATFORM says otherwise; the program starts from a copy
// of the built program folder, so the working folders it makes land in a temporary place.
#include "app/ApplicationLook.h"
#include "app/ProgramStart.h"
#include "app/Startup.h"
#include "shell/FontSubstitutions.h"
#include "shell/views/TabMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Quits the application at the first paint of a window, printing the time since `clock` started.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& clock) : m_clock(clock) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !m_done) {
            m_done = true;
            std::printf("%.3f\n", double(m_clock.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
    bool m_done = false;
};

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo& fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(fi.fileName());
        if (fi.isDir() ? !copyTree(fi.filePath(), target) : !QFile::copy(fi.filePath(), target))
            return false;
    }
    return true;
}

int child(int argc, char* argv[], bool program, const QString& folder)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    FirstPaint spy(clock);
    std::unique_ptr<RunningProgram> running;
    QMainWindow bare;
    if (program) {
        running = StartProgram(app, folder);
        if (!running)
            return 1;
        running->program->window().installEventFilter(&spy);
    } else {
        bare.installEventFilter(&spy);
        bare.showMaximized();
    }
    return app.exec();
}

// The program's start, step by step, in one process.
int steps(int argc, char* argv[], const QString& folder)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    auto step = [&](const char* what) {
        const qint64 now = clock.nsecsElapsed();
        std::printf("  %-34s %8.2f ms\n", what, double(now - last) / 1e6);
        last = now;
    };
    QApplication app(argc, argv);
    step("QApplication");
    InstallQtTranslations(app);
    step("Qt translations");
    RegisterFontSubstitutions();
    step("font substitutions");
    ApplyApplicationLook();
    step("UI font and palette");
    const int printers = int(QPrinterInfo::availablePrinters().size());
    step("printer list");
    AppState state;
    WidgetPrompter prompter;
    if (!RunStartup(state, prompter, folder, printers))
        return 1;
    step("start-up (field tables, dictionary)");
    ProgramWindow program(state, prompter);
    step("main window built");
    FirstPaint spy(clock);
    program.window().installEventFilter(&spy);
    program.window().showMaximized();
    step("shown");
    return app.exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Times {
    std::vector<double> fromStart;  // process start to the first paint, seen by the parent
    std::vector<double> inProcess;  // main() to the first paint, printed by the child
};

// Runs one kind of child `runs` times; empty lists on a failure.
Times timeChildren(const QString& self, const QString& mode, const QString& folder, int runs)
{
    Times times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        p.start(self, {mode, folder});
        if (!p.waitForReadyRead(60000))
            return {};
        const double seen = double(clock.nsecsElapsed()) / 1e6;
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        times.fromStart.push_back(seen);
        times.inProcess.push_back(QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble());
    }
    return times;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--program-child") || mode == QLatin1String("--bare-child"))
        return child(argc, argv, mode == QLatin1String("--program-child"), QString::fromLocal8Bit(argv[2]));

    QTemporaryDir folder;
    if (!folder.isValid() || !copyTree(QStringLiteral(VELMORA_PROGRAM_FOLDER), folder.path())) {
        std::fprintf(stderr, "cannot copy the program folder %s\n", VELMORA_PROGRAM_FOLDER);
        return 1;
    }
    if (mode == QLatin1String("--steps")) {
        std::printf("program start, step by step:\n");
        return steps(argc, argv, folder.path());
    }

    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    const QString self = QString::fromLocal8Bit(argv[0]);
    // One unmeasured start of each warms the file cache.
    timeChildren(self, QStringLiteral("--bare-child"), folder.path(), 1);
    timeChildren(self, QStringLiteral("--program-child"), folder.path(), 1);
    const Times bare = timeChildren(self, QStringLiteral("--bare-child"), folder.path(), runs);
    const Times program = timeChildren(self, QStringLiteral("--program-child"), folder.path(), runs);
    if (bare.fromStart.empty() || program.fromStart.empty()) {
        std::fprintf(stderr, "a child failed to start or to paint\n");
        return 1;
    }
    const double b = median(bare.fromStart), p = median(program.fromStart);
    const double bi = median(bare.inProcess), pi = median(program.inProcess);
    std::printf("time to the first paint of the main window, median of %d starts (%s):\n", runs,
                qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("                     from process start   from main()\n");
    std::printf("  bare QMainWindow   %10.2f ms        %8.2f ms\n", b, bi);
    std::printf("  Velmora            %10.2f ms        %8.2f ms\n", p, pi);
    std::printf("  ratio              %10.2f           %8.2f   (goal: at most 1.50 from process start)\n",
                b > 0 ? p / b : 0.0, bi > 0 ? pi / bi : 0.0);
    return 0;
}
