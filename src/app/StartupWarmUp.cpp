#include "app/StartupWarmUp.h"

#include "shell/views/ToolButtonLook.h"

#include <QFontDatabase>
#include <QImageReader>
#include <QSqlDatabase>

namespace {

// In the order the main thread needs them. Loading a library holds the process's loader lock, so
// the dictionary's driver goes first: the main thread asks for it right away.
void loadPluginsAndIcons()
{
    const QString connection = QStringLiteral("velmora-start-up-warm-up");
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    QSqlDatabase::removeDatabase(connection);
    QImageReader::supportedImageFormats();  // loads every image format plugin
    ReadToolbarIcons();
}

}  // namespace

StartupWarmUp::StartupWarmUp()
    : m_fonts([] { QFontDatabase::families(); }),  // fills the database under its lock
      m_plugins(loadPluginsAndIcons)
{
}

StartupWarmUp::~StartupWarmUp()
{
    m_fonts.join();
    m_plugins.join();
}
