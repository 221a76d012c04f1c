/*
 * Holds the shared state of the test hooks: an operation counter with the count to stop at,
 * one-shot sync failures, an observer and two refusal switches. The setters write this state and
 * the hooks functions read it; the failures and the observer sit under one mutex.
 */
#include "core/FileOperationHooks.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <optional>

namespace core {

namespace {

// The writes of any thread count, so that a test can interrupt a write made on a worker thread.
std::atomic<int> operationsSoFar{0};
std::atomic<int> interruptAt{0};

QMutex failuresMutex;
std::optional<QString> folderSyncFailure;
std::optional<QString> fileSyncFailure;
std::function<void()> operationObserver;
std::atomic<bool> hardLinksOff{false};
std::atomic<bool> exchangeOff{false};

bool take(std::optional<QString>& failure, QString* error)
{
    QMutexLocker lock(&failuresMutex);
    if (!failure)
        return false;
    if (error)
        *error = *failure;
    failure.reset();
    return true;
}

}  // namespace

void interruptFileOperationAt(int n)
{
    // Zeroing interruptAt before resetting the counter keeps a running write from matching the old
    // stop count against the new count.
    interruptAt = 0;
    operationsSoFar = 0;
    interruptAt = n;
}

int fileOperationsSoFar() { return operationsSoFar; }

void setFileOperationObserver(std::function<void()> observer)
{
    QMutexLocker lock(&failuresMutex);
    operationObserver = std::move(observer);
}

void refuseHardLinks(bool on) { hardLinksOff = on; }
void refuseFolderExchange(bool on) { exchangeOff = on; }

void failNextFolderSync(const QString& reason)
{
    QMutexLocker lock(&failuresMutex);
    folderSyncFailure = reason;
}

void failNextFileSync(const QString& reason)
{
    QMutexLocker lock(&failuresMutex);
    fileSyncFailure = reason;
}

namespace hooks {

bool interruptedHere(QString* error)
{
    std::function<void()> observer;
    {
        QMutexLocker lock(&failuresMutex);
        // The observer is copied out and called without the lock, so it may call
        // setFileOperationObserver itself without deadlocking.
        observer = operationObserver;
    }
    if (observer)
        observer();
    const int operation = ++operationsSoFar;
    int expected = operation;
    // Only the operation equal to interruptAt stops, and the exchange then sets it to 0, so one
    // request stops once: n=3 stops the third call.
    if (!interruptAt.compare_exchange_strong(expected, 0))
        return false;
    if (error)
        *error = QStringLiteral("interrupted");
    return true;
}

bool folderSyncFailureTaken(QString* error) { return take(folderSyncFailure, error); }
bool fileSyncFailureTaken(QString* error) { return take(fileSyncFailure, error); }
bool hardLinksRefused() { return hardLinksOff; }
bool folderExchangeRefused() { return exchangeOff; }

}  // namespace hooks

}  // namespace core
