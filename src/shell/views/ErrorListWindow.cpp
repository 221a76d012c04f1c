#include "shell/views/ErrorListWindow.h"

#include "core/Codec.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ErrorListWindow::ErrorListWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("ErrorListWindow"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    resize(640, 420);
}

void ErrorListWindow::showFile(const QString& path)
{
    setWindowTitle(QFileInfo(path).fileName());
    QFile file(path);
    QString text;
    if (file.open(QIODevice::ReadOnly))
        text = core::fromGbk(file.readAll());
    // The file ends its lines with CR LF; the editor wants LF alone.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(text);
    show();
    raise();
    activateWindow();
}

QString ErrorListWindow::text() const
{
    return m_text->toPlainText();
}
