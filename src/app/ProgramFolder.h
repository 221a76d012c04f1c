#pragma once
// The program folder is the folder of the program's executable, and every path the program uses is
// made from it as text. A folder whose path is no text (a folder named in GBK by a zip made on Windows
// and unpacked here, where names are UTF-8) cannot be held so: each path made from it would lead to
// another place. Such a start is told why, and touches nothing.
#include "core/Prompter.h"

#include <QByteArray>
#include <QString>

// The message for the program folder `folder` (its path as the disk gives it) whose path is no text: it
// names the folder whose name is none (the program folder itself or one above it), by its path with
// every byte that is no text as "\xNN".
QString programFolderNameMessage(const QByteArray& folder);

// The program folder `folder` (its path as the disk gives it) as text; "" where it cannot be held as
// text, having said so through `prompter` (under "错误", critical icon, OK): the program must end.
QString ProgramFolderAsText(const QByteArray& folder, core::Prompter& prompter);

// The same for the running program's own folder.
QString FindProgramFolder(core::Prompter& prompter);

// The folder of the running program's executable as the disk gives it (links resolved); empty where it
// cannot be told.
QByteArray ExecutableFolder();
