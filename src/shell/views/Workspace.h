#pragma once
// The main window's client area: the multiple-document area in the workspace colour with the
// background picture drawn at its top left, behind the child windows.
#include <QMdiArea>
#include <QPixmap>

class Workspace : public QMdiArea {
    Q_OBJECT

public:
    explicit Workspace(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};
