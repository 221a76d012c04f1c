/*
 * Shows a fault list in a top-level, read-only plain-text window. showList sets the title,
 * converts CR LF to LF and raises the window over its parent. text returns what is shown.
 */
#include "shell/views/ErrorListWindow.h"

#include "shell/views/ToolWindowPlacement.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

ErrorListWindow::ErrorListWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("ErrorListWindow"));
    m_text->setReadOnly(true);
    // Without wrapping, each fault stays on one visual line.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    resize(640, 420);
    closeOnEscape(this);
}

void ErrorListWindow::showList(const QString& list, const QString& title)
{
    setWindowTitle(title);
    // The list ends its lines with CR LF; the editor wants LF alone.
    QString text = list;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(text);
    showOverParent(this);
}

QString ErrorListWindow::text() const
{
    return m_text->toPlainText();
}
