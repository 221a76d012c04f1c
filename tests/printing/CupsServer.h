#pragma once
// A CUPS scheduler of a test's own: cupsd in the foreground with its configuration, spool, state and
// logs in a folder of the test, listening only on a socket of its own, and no other. The socket lies
// in a folder of its own directly under /tmp, since a socket's path is short (108 bytes) and the
// test's folder may lie deep under TMPDIR. Clients find it
// through CUPS_SERVER (and their lpoptions in CUPS_SERVERROOT), which start() sets for the test process and the tools it runs. Its queues
// write every job to a file (a file: device), after CUPS's own filters. The scheduler is stopped
// when the object goes, and it is told to end should the test process die first.
#include <QProcess>
#include <QString>

class CupsServer {
public:
    // `folder` must exist and be empty; it is opened to every user, since the scheduler runs its
    // filters as its own user.
    explicit CupsServer(const QString& folder);
    ~CupsServer();

    // Starts cupsd and waits until it answers; false with the reason when it cannot.
    bool start(QString* why);
    void stop();
    bool isRunning() const { return m_cupsd.state() == QProcess::Running; }

    // A queue named `name` from the PPD file, enabled and accepting jobs, printing into `output`
    // (each job replaces the file). False with lpadmin's answer when it was refused.
    bool addQueue(const QString& name, const QString& ppd, const QString& output, QString* why);
    bool removeQueue(const QString& name);
    // An instance of a queue (queue/instance), as lpoptions makes it: in the scheduler's own
    // configuration folder, which start() points the test process's CUPS library at, not the user's.
    bool addInstance(const QString& queue, const QString& instance, QString* why);

    // Waits until the queue holds no unfinished job; false when it still does after a minute.
    bool waitUntilDone(const QString& name);

    QString socket() const;
    // The end of the scheduler's log, to show when something went wrong.
    QString logTail() const;

private:
    QByteArray client(const QString& tool, const QStringList& arguments, int* exitCode) const;

    QString m_folder;
    QString m_socketFolder;  // made by start(), removed with the object
    QProcess m_cupsd;
};
