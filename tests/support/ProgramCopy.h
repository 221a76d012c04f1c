#pragma once
// The real program, laid out in a program folder of its own and started from there as a child
// process: off screen, or on a test's X display (XDisplay).
#include "TempProgramFolder.h"

#include <QProcess>

namespace testing {

class XDisplay;

class ProgramCopy {
public:
    ProgramCopy() = default;
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;
    // Kills `process` when it still runs.
    ~ProgramCopy();

    // Copies the program and the folders it reads (dictionary, templates, help) into the folder.
    bool lay();
    // Starts it and waits until it holds the folder: the lock its own and the working folders made.
    bool start() { return launch(process) && holds(process); }
    // Starts another copy of the program from the same folder, without waiting: off screen, or on
    // `display` when one is given.
    bool launch(QProcess& copy, const XDisplay* display = nullptr) const;
    // Waits until `copy` holds the folder.
    bool holds(const QProcess& copy) const;
    // The folder's lock names `copy`, which runs.
    bool lockNames(const QProcess& copy) const;

    TempProgramFolder folder;
    QProcess process;
};

}  // namespace testing
