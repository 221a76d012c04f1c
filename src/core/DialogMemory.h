#pragma once
// The program's open and save dialogs share one remembered place, as one common dialog does: each
// starts in the folder of the file last chosen in any of them, unless its request names a folder. An
// open dialog asked for no name starts with that file itself in its name box (OPEN shows the file it
// held last); a save dialog starts with an empty name.
#include "core/Prompter.h"

namespace core {

class DialogMemory {
public:
    enum class Dialog { Open, Save };
    // The path a dialog of `request` starts at (a folder, or a file whose folder it opens in).
    QString startPath(const FileDialogRequest& request, Dialog dialog) const;
    // The file a dialog returned; an empty result (cancelled) changes nothing.
    void remember(const QString& chosen);
    QString lastFile() const { return m_lastFile; }

private:
    QString m_lastFile;
};

}  // namespace core
