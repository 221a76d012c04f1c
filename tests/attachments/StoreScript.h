#pragma once
// The scripts of the store sequence tests: a script is a list of steps separated by ";", run on a
// StoreSequence and judged by its exact oracle after every store.
//   add | link F1 pdf | link O2 PDF | clear O1 | clear-all | delete O1 | rename O1 title | vanish O1 |
//   return O1 | user-file top|F|O|own [latin1|gbk|gbk-folder|case] (the user writes a file of their own
//   into the storage folder: at its top, in a material's folder, or in a folder of their own; its name
//   Latin-1, GBK, in a folder of a GBK name, or a stored document's in another letter case)
//   store | store full:BYTES | store stop:* (once for every file operation the store makes: stopped
//   there, as if the program had stopped) | store stop:N (that file operation fails, the program goes
//   on) | store kill:* (what a program killed before each of the store's file operations leaves is
//   put right as the next start does, and judged exact) | store killat:* (once for every file
//   operation the store makes: killed before it, and the next run starts from what the kill left) |
//   no-hard-links (from here on, hard links fail as on exFAT) | no-exchange (from here on, two folders
//   cannot exchange names in one rename) | reopen |
//   reopen copy | reopen copy kept (the copy an earlier "reopen copy" made, opened as it was then) |
//   wipe | remove copy | end-run (the run ends: its working folders go, and the next run opens the
//   stored submission from the storage folder; "end-run unstamped": and the stamps kept beside the
//   folder are gone, as for a folder an earlier version stored) | edit F1 over|save|same (the user changes the entry's
//   stored document: written over, saved by an editor through a new file, or the same size)
//   expect-clean (after a reopen that found a stored manifest: no hidden file is left in the folder)
//   expect-saved (the last store said it saved everything)
//   expect-kept 2 3 (a file of the folder the user sees holds the document of each entry with that id)
// F is the fixed first material (申请登记书), O the free one (其他材料); rows count from 1.
#include "FileSystemBack.h"
#include "StoreSequence.h"

#include <QDirIterator>
#include <QTemporaryDir>

namespace testing {

struct Target {
    int material = StoreSequence::Other;
    int row = -1;
};

inline Target targetOf(const QString& word)
{
    Target t;
    if (word.size() < 2)
        return t;
    t.material = word.startsWith(QLatin1Char('F')) ? StoreSequence::Fixed : StoreSequence::Other;
    t.row = word.mid(1).toInt() - 1;
    return t;
}

// Runs the script; `stopAt` > 0 stops the first "store stop:*" at that file operation, or kills the
// first "store killat:*" before it. The fault, "" when all held; `fired` tells whether the stop was
// reached.
inline QString runScript(const QString& script, int stopAt, bool* fired)
{
    // The file system the script may have taken away is back when it ends.
    testing::FileSystemBack back;
    QTemporaryDir dir;
    StoreSequence s(dir.path());
    bool opened = false;  // the last reopen found a stored manifest to open
    for (const QString& rawStep : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = rawStep.trimmed().split(QLatin1Char(' '));
        const QString& verb = w[0];
        const Target t = targetOf(w.value(1));
        if (verb == QLatin1String("add")) {
            s.add();
        } else if (verb == QLatin1String("link")) {
            s.link(t.material, t.row, w.value(2, QStringLiteral("pdf")));
        } else if (verb == QLatin1String("clear")) {
            s.clear(t.material, t.row);
        } else if (verb == QLatin1String("clear-all")) {
            s.clearAll();
        } else if (verb == QLatin1String("user-file")) {
            const QString where = w.value(1);
            const int kind = QStringList{QString(), QStringLiteral("latin1"), QStringLiteral("gbk"), QStringLiteral("gbk-folder"),
                                              QStringLiteral("case")}.indexOf(w.value(2));
            s.userFile(where == QLatin1String("F") ? 1 : where == QLatin1String("O") ? 2 : where == QLatin1String("own") ? 3 : 0,
                       qMax(kind, 0));
        } else if (verb == QLatin1String("delete")) {
            s.remove(t.row);
        } else if (verb == QLatin1String("rename")) {
            s.rename(t.row, w.value(2));
        } else if (verb == QLatin1String("vanish") || verb == QLatin1String("return")) {
            s.vanish(t.material, t.row, verb == QLatin1String("vanish"));
        } else if (verb == QLatin1String("store")) {
            const QString option = w.value(1);
            if (option.startsWith(QLatin1String("full:"))) {
                s.store(option.mid(5).toLongLong());
            } else if (option == QLatin1String("kill:*")) {
                s.storeKilledAnywhere();
            } else if (option == QLatin1String("killat:*")) {
                *fired = s.storeKilledAt(stopAt);
            } else if (option == QLatin1String("stop:*")) {
                s.store(std::nullopt, stopAt);
                *fired = s.operations >= stopAt;
            } else if (option.startsWith(QLatin1String("stop:"))) {
                s.store(std::nullopt, option.mid(5).toInt());
            } else {
                s.store();
            }
        } else if (verb == QLatin1String("no-hard-links")) {
            core::refuseHardLinks(true);
        } else if (verb == QLatin1String("no-exchange")) {
            core::refuseFolderExchange(true);
        } else if (verb == QLatin1String("reopen")) {
            opened = s.reopen(w.value(1) == QLatin1String("copy"), w.value(2) == QLatin1String("kept"));
        } else if (verb == QLatin1String("end-run")) {
            s.endRun(w.value(1) == QLatin1String("unstamped"));
        } else if (verb == QLatin1String("edit")) {
            s.editStored(t.material, t.row, qMax(0, QStringList{QStringLiteral("over"), QStringLiteral("save"),
                                                                QStringLiteral("same")}.indexOf(w.value(2))));
        } else if (verb == QLatin1String("wipe")) {
            s.wipe();
        } else if (verb == QLatin1String("remove")) {
            s.removeCopy();
        } else if (verb == QLatin1String("expect-saved")) {
            // The last store said it saved everything.
            bool saved = false;
            for (const AskedMessage& m : std::as_const(s.prompter.asked))
                saved = saved || m.text.startsWith(QStringLiteral("保存成功!"));
            if (!saved)
                return rawStep.trimmed() + QStringLiteral(": the store said: ") + s.prompter.lastText();
        } else if (verb == QLatin1String("expect-kept")) {
            // Each named entry's document (by its id) is still in the folder, under a name the user sees.
            for (int i = 1; i < w.size(); ++i) {
                const QByteArray own = QStringLiteral("entry %1 version ").arg(w[i]).toLatin1();
                bool found = false;
                QDirIterator it(s.folder(), QDir::Files, QDirIterator::Subdirectories);
                while (!found && it.hasNext())
                    found = readFile(it.next()).startsWith(own);
                if (!found)
                    return rawStep.trimmed() + QStringLiteral(": the document of entry ") + w[i] + QStringLiteral(" is gone");
            }
        } else if (verb == QLatin1String("expect-clean") && opened) {
            QDirIterator it(s.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                if (it.next().section(QLatin1Char('/'), -1).startsWith(QLatin1Char('.')))
                    return QStringLiteral("a hidden file is left: ") + it.filePath();
        }
        if (!s.fault.isEmpty())
            return rawStep.trimmed() + QStringLiteral(": ") + s.fault;
    }
    return QString();
}

// Runs the script; with "store stop:*" or "store killat:*", once for every file operation of that
// store, until the store no longer reaches it. The first fault, "" when all held.
inline QString scriptFault(const QString& script)
{
    if (!script.contains(QLatin1String("stop:*")) && !script.contains(QLatin1String("killat:*"))) {
        bool fired = false;
        return runScript(script, 0, &fired);
    }
    for (int n = 1; n < 200; ++n) {
        bool fired = false;
        const QString fault = runScript(script, n, &fired);
        if (!fault.isEmpty())
            return QStringLiteral("stopped at, or killed before, operation %1: ").arg(n) + fault;
        if (!fired)
            return QString();
    }
    return QStringLiteral("the store never ended its file operations");
}

}  // namespace testing
