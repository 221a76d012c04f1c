// Times the start of the program until its main window is first painted, against a bare QMainWindow
// started the same way (a fresh process each run, offscreen): once from this same executable, so the
// libraries loaded before main() are the same, and once from a small executable of its own
// (bench_bare_window, Qt Widgets only). Prints the times and the ratios. With --steps it prints where
// the program's own start-up time goes.
//
//   bench_startup [runs]       parent: runs both kinds of child `runs` times (default 7), medians
//   bench_startup --steps      one program start, timed step by step
//
// The children run offscreen unless QT_QPA_PLATFORM says otherwise; the program starts from a copy
// of the built program folder, so the working folders it makes land in a temporary place.
#include "app/ApplicationLook.h"
#include "app/ProgramStart.h"
#include "app/Startup.h"
#include "app/StartupWarmUp.h"
#include "shell/FontSubstitutions.h"
#include "shell/views/TabMain.h"

#include "FirstPaintReport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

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

// One start of the program or of a bare window in this executable.
int child(int argc, char* argv[], bool program, const QString& folder)
{
    const qint64 enteredMain = nowNs();
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    FirstPaintReport report(enteredMain, clock);
    std::unique_ptr<RunningProgram> running;
    QMainWindow bare;
    if (program) {
        running = StartProgram(app, folder);
        if (!running)
            return 1;
        running->program->window().installEventFilter(&report);
    } else {
        bare.installEventFilter(&report);
        bare.showMaximized();
    }
    return app.exec();
}

// The program's start, step by step, in one process, with the work done after the first paint.
int steps(int argc, char* argv[], const QString& folder)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    std::clock_t lastCpu = std::clock();
    std::printf("  %-44s %8s    %s\n", "", "wall", "processor");
    auto step = [&](const char* what) {
        const qint64 now = clock.nsecsElapsed();
        const std::clock_t cpu = std::clock();
        std::printf("  %-44s %8.2f ms %8.2f ms\n", what, double(now - last) / 1e6,
                    double(cpu - lastCpu) * 1000.0 / CLOCKS_PER_SEC);
        last = now;
        lastCpu = cpu;
    };
    QApplication app(argc, argv);
    step("QApplication");
    InstallQtTranslations(app);
    step("Qt translations");
    RegisterFontSubstitutions();
    step("font substitutions");
    ApplyApplicationLook();
    step("UI font and palette");
    StartupWarmUp warmUp;
    AppState state;
    WidgetPrompter prompter;
    if (!RunStartup(state, prompter, folder, 0))
        return 1;
    step("start-up (field tables, dictionary)");
    ProgramWindow program(state, prompter);
    step("main window built");
    TabMain& window = program.window();
    window.showMaximized();
    step("shown");
    bool painted = false;
    PaintSpy spy([&] {
        if (!painted)
            step("first paint");
        painted = true;
    });
    window.installEventFilter(&spy);
    // What follows the first paint: the window's own (background picture, icon), then the printers.
    QObject::connect(&window, &TabMain::firstPainted, &window, [&] {
        step("after it: background picture, icon");
        QPrinterInfo::availablePrinters();
        step("after it: printer list");
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    return app.exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Times {
    std::vector<double> fromStart;  // process start to the first paint, seen by the parent
    std::vector<double> beforeMain;  // process start to main()
    std::vector<double> inProcess;  // main() to the first paint, printed by the child
    std::vector<double> cpu;        // processor time of the child up to the first paint
};

// Runs one kind of child `runs` times; empty lists on a failure.
Times timeChildren(const QString& program, const QStringList& arguments, int runs)
{
    Times times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        const qint64 started = nowNs();
        p.start(program, arguments);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        const QStringList printed = QString::fromLatin1(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
        if (printed.size() != 3)
            return {};
        // Taken from the child's own clock readings: when the parent happens to read the line says
        // nothing about the child (on a busy machine the parent may wait for the processor).
        const double beforeMain = double(printed[0].toLongLong() - started) / 1e6;
        times.beforeMain.push_back(beforeMain);
        times.inProcess.push_back(printed[1].toDouble());
        times.fromStart.push_back(beforeMain + printed[1].toDouble());
        times.cpu.push_back(printed[2].toDouble());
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
    const QString ownBare = QFileInfo(self).dir().filePath(QStringLiteral("bench_bare_window"));
    const QStringList bareHere{QStringLiteral("--bare-child"), folder.path()};
    const QStringList programHere{QStringLiteral("--program-child"), folder.path()};
    // One unmeasured start of each warms the file cache.
    timeChildren(self, bareHere, 1);
    timeChildren(ownBare, {}, 1);
    timeChildren(self, programHere, 1);
    const Times bare = timeChildren(self, bareHere, runs);
    const Times small = timeChildren(ownBare, {}, runs);
    const Times program = timeChildren(self, programHere, runs);
    if (bare.fromStart.empty() || small.fromStart.empty() || program.fromStart.empty()) {
        std::fprintf(stderr, "a child failed to start or to paint\n");
        return 1;
    }
    std::printf("time to the first paint of the main window, median of %d starts (%s):\n", runs,
                qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("                                     from process start  of it before main()  from main()  processor time\n");
    auto row = [](const char* what, const Times& t) {
        std::printf("  %-34s %10.2f ms  %12.2f ms  %8.2f ms  %10.2f ms\n", what, median(t.fromStart),
                    median(t.beforeMain), median(t.inProcess), median(t.cpu));
    };
    row("bare QMainWindow, this executable", bare);
    row("bare QMainWindow, own executable", small);
    row("Velmora", program);
    auto ratio = [&program](const char* what, const Times& t) {
        std::printf("  Velmora / %-24s %10.2f     %12s     %8.2f     %10.2f\n", what,
                    median(program.fromStart) / median(t.fromStart), "", median(program.inProcess) / median(t.inProcess),
                    median(program.cpu) / median(t.cpu));
    };
    ratio("bare, this executable", bare);
    ratio("bare, own executable", small);
    std::printf("  goal: at most 1.50 from process start (the processor time adds up the program's helper threads)\n");
    return 0;
}
