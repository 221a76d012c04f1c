/*
 * Turns the executable's folder, read as raw bytes from /proc/self/exe, into a text path, or shows
 * why it cannot. ExecutableFolder gives the bytes, ProgramFolderAsText checks that decoding and
 * encoding again gives back the same bytes, and programFolderNameMessage walks the path to name
 * the first folder whose name fails that check.
 */
#include "app/ProgramFolder.h"

#include "folderreplacement/EntryPath.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>

#include <unistd.h>

QString programFolderNameMessage(const QByteArray& folder)
{
    // The first folder on the way whose name is no text: the program folder itself, or one above it.
    qsizetype end = 0;
    bool own = true;
    // Each round takes the name between the slash at end and the next slash. For "/a/b" the rounds
    // take "a" (end becomes 2) and then "b" (end becomes 4). A failing "a" gives own false and the
    // folder "/a".
    while (end < folder.size()) {
        const qsizetype next = folder.indexOf('/', end + 1);
        const qsizetype stop = next < 0 ? folder.size() : next;
        const QByteArray name = folder.mid(end + 1, stop - end - 1);
        end = stop;
        if (QFile::encodeName(QFile::decodeName(name)) != name) {
            own = stop == folder.size();
            break;
        }
    }
    return (own ? QStringLiteral("程序所在文件夹【") : QStringLiteral("程序所在文件夹的上级文件夹【"))
           + core::nameText(folder.left(end))
           + QStringLiteral("】的名称含有无法识别的字符(不是UTF-8编码),系统无法启动,请将其改名或把程序移到其他文件夹后重新运行...");
}

QString ProgramFolderAsText(const QByteArray& folder, core::Prompter& prompter)
{
    const QString text = QFile::decodeName(folder);
    if (!folder.isEmpty() && QFile::encodeName(text) == folder)
        return text;
    prompter.message(programFolderNameMessage(folder), QStringLiteral("错误"), core::MsgIcon::Critical,
                     core::MsgButtons::Ok);
    return QString();
}

QByteArray ExecutableFolder()
{
    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe);
    // readlink adds no terminator and fills the whole buffer when the link is longer, so a length
    // equal to the buffer counts as cut short.
    if (length <= 0 || size_t(length) >= sizeof exe)
        return {};
    const QByteArray path(exe, qsizetype(length));
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QString FindProgramFolder(core::Prompter& prompter)
{
    // (Qt's own answer is text already: a path that is none comes back as another path, or empty.)
    const QByteArray bytes = ExecutableFolder();
    if (bytes.isEmpty())
        return QCoreApplication::applicationDirPath();
    const QString folder = ProgramFolderAsText(bytes, prompter);
    return folder.isEmpty() ? folder : QCoreApplication::applicationDirPath();
}
