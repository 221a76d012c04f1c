#include "app/StartupWarmUp.h"

#include "shell/views/ToolButtonLook.h"

#include <QFontDatabase>
#include <QImageReader>

namespace {

// The image format plugins, then the toolbar's icons (read with them). The dictionary's SQL driver
// is left to the main thread: Qt's SQL module does not register its first driver safely from two
// threads at once.
void loadPluginsAndIcons()
{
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
