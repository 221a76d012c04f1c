#pragma once
// Shows the error list file of the full check, decoded from GBK, in a window of the program.
#include <QWidget>

class QPlainTextEdit;

class ErrorListWindow : public QWidget {
    Q_OBJECT

public:
    explicit ErrorListWindow(QWidget* parent = nullptr);
    void showFile(const QString& path);
    QString text() const;

private:
    QPlainTextEdit* m_text;
};
