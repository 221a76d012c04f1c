#pragma once
// The child side of the start-up benchmark: reports the window's first paint on stdout as
// "<wall clock at main() in ns> <ms from main() to the first paint> <processor ms since the process
// started>" and quits. Shared by the program's child and the bare window's own small executable.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>

inline qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Calls back at every paint of the watched window.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(std::function<void()> painted) : m_painted(std::move(painted)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            m_painted();
        return false;
    }

private:
    std::function<void()> m_painted;
};

// Watches `window` and reports its first paint (see above), then quits the application.
class FirstPaintReport : public PaintSpy {
public:
    FirstPaintReport(qint64 enteredMain, const QElapsedTimer& clock)
        : PaintSpy([this] { report(); }), m_enteredMain(enteredMain), m_clock(clock)
    {
    }

private:
    void report()
    {
        if (m_done)
            return;
        m_done = true;
        // The processor time since the process started is little disturbed by other work on the machine.
        std::printf("%lld %.3f %.3f\n", static_cast<long long>(m_enteredMain), double(m_clock.nsecsElapsed()) / 1e6,
                    double(std::clock()) * 1000.0 / CLOCKS_PER_SEC);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    qint64 m_enteredMain;
    const QElapsedTimer& m_clock;
    bool m_done = false;
};
