/*
 * Holds the three status texts, numbered from 1, with their start values, and emits textChanged
 * after each accepted write.
 */
#include "shell/StatusPanels.h"

QString longDateText(const QDate& date)
{
    // Passing plain ints to arg gives no leading zeros, so 5 March 2026 reads "2026年3月5日".
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

StatusPanels::StatusPanels(QObject* parent) : QObject(parent)
{
    m_text[0] = QStringLiteral("待命...");
    m_text[1] = QStringLiteral("无");
    m_text[2] = longDateText(QDate::currentDate());
}

QString StatusPanels::text(int panel) const
{
    if (panel < 1 || panel > PanelCount)
        return QString();
    // Panel n is stored at m_text[n - 1].
    return m_text[panel - 1];
}

void StatusPanels::setText(int panel, const QString& text)
{
    if (panel < 1 || panel > PanelCount)
        return;
    m_text[panel - 1] = text;
    // The signal fires on every valid write, even when the text is unchanged; out-of-range panels
    // emit nothing.
    emit textChanged(panel, text);
}

QString StatusPanels::tooltip(int panel)
{
    switch (panel) {
    case 1:
        return QStringLiteral("操作对象");
    case 2:
        return QStringLiteral("文件名称");
    case 3:
        return QStringLiteral("当前日期");
    default:
        return QString();
    }
}
