#pragma once
// A one-line label for a text that may be longer than its box: a text that does not fit is shown
// cut short with an ellipsis, and the whole text is its tooltip.
#include <QLabel>

namespace attachments {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);
    void setWholeText(const QString& text);
    QString wholeText() const { return m_whole; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    QString m_whole;
    Qt::TextElideMode m_mode;
};

}  // namespace attachments
