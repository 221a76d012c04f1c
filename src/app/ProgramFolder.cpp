#include "app/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>

#include <unistd.h>

QString programFolderNameMessage(const QString& shown)
{
    return QStringLiteral("程序所在文件夹的名称【") + shown
           + QStringLiteral("】含有无法识别的字符(不是UTF-8编码),系统无法启动,请将其改名或把程序移到其他文件夹后重新运行...");
}

QString ProgramFolderAsText(const QByteArray& folder, core::Prompter& prompter)
{
    const QString text = QFile::decodeName(folder);
    if (!folder.isEmpty() && QFile::encodeName(text) == folder)
        return text;
    prompter.message(programFolderNameMessage(text), QStringLiteral("错误"), core::MsgIcon::Critical,
                     core::MsgButtons::Ok);
    return QString();
}

QByteArray ExecutableFolder()
{
    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe);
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
