#pragma once
// The three panels of the main window's status bar as data: 1 the activity ("待命..." when idle),
// 2 the file bound to the active kind ("无" at start), 3 today's date. The window's status bar shows
// them; commands and forms write them here.
#include <QDate>
#include <QObject>
#include <QString>

// A date as the year, "年", the month, "月", the day, "日", without leading zeros: "2026年3月5日".
QString longDateText(const QDate& date);

class StatusPanels : public QObject {
    Q_OBJECT
public:
    static constexpr int PanelCount = 3;

    explicit StatusPanels(QObject* parent = nullptr);

    // Panels are numbered 1..3; other numbers are ignored ("" when read).
    QString text(int panel) const;
    void setText(int panel, const QString& text);

    static QString tooltip(int panel);  // 操作对象, 文件名称, 当前日期

signals:
    void textChanged(int panel, const QString& text);

private:
    QString m_text[PanelCount];
};
