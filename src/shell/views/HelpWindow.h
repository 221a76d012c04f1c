#pragma once
// The help window: shows the HTML help pages of the program folder; links between pages work. It
// opens over the main window; Esc closes it.
#include <QWidget>

class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);
    void showPage(const QString& path);
    QString currentPage() const;

private:
    QTextBrowser* m_browser;
};
