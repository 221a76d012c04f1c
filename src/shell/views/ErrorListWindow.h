#pragma once
// Shows the error list of the full check in a window of the program, over the main window; Esc closes it.
#include <QWidget>

class QPlainTextEdit;

class ErrorListWindow : public QWidget {
    Q_OBJECT

public:
    explicit ErrorListWindow(QWidget* parent = nullptr);
    // The list as the check returned it (one "【label】message" CR LF per fault).
    void showList(const QString& list, const QString& title);
    QString text() const;

private:
    QPlainTextEdit* m_text;
};
