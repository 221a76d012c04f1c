/*
 * Builds a dialog's start path from its request and the one file that remember keeps and startPath
 * reads.
 */
#include "core/DialogMemory.h"

#include <QDir>
#include <QFileInfo>

namespace core {

QString DialogMemory::startPath(const FileDialogRequest& request, Dialog dialog) const
{
    QString folder = request.startFolder;
    if (folder.isEmpty() && !m_lastFile.isEmpty()) {
        // An open dialog asked for no folder and no name, with last file /a/b.txt, starts at
        // /a/b.txt itself.
        if (request.fileName.isEmpty() && dialog == Dialog::Open)
            return m_lastFile;
        folder = QFileInfo(m_lastFile).absolutePath();
    }
    if (request.fileName.isEmpty())
        return folder;
    if (folder.isEmpty() || QFileInfo(request.fileName).isAbsolute())
        return request.fileName;
    return QDir(folder).filePath(request.fileName);
}

void DialogMemory::remember(const QString& chosen)
{
    if (!chosen.isEmpty())
        m_lastFile = chosen;
}

}  // namespace core
