/*
 * Shows local HTML help pages in a top-level text browser. showPage loads a file and raises the
 * window over its parent, and currentPage reports the loaded file.
 */
#include "shell/views/HelpWindow.h"

#include "shell/views/ToolWindowPlacement.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Varnholt 帮助"));
    setObjectName(QStringLiteral("HelpWindow"));
    m_browser->setOpenLinks(true);
    // Links are followed inside the browser rather than handed to the system.
    m_browser->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 560);
    closeOnEscape(this);
}

void HelpWindow::showPage(const QString& path)
{
    m_browser->setSource(QUrl::fromLocalFile(path));
    showOverParent(this);
}

QString HelpWindow::currentPage() const
{
    return m_browser->source().toLocalFile();
}
