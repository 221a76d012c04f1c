#pragma once
// The toolbar's images: image numbers 1..17 are the on images (the built-in icons, tinted), 18..27 the
// grey off images derived from the on images 8..17. And the grey caption overlay that covers the
// caption of a switched-off button.
#include <QPixmap>
#include <QString>
#include <QWidget>

QPixmap toolbarImage(int imageNumber);
// Reads the built-in icons behind the toolbar images once, for every later toolbar image. Safe in any
// thread: the start does it in a helper thread while the main thread does other work.
void ReadToolbarIcons();

// Caption overlay (ToolTexT element): not enabled, takes no clicks, light grey text (C0C0C0) centred
// over the button's caption; shown while its button is off.
class ToolTextOverlay : public QWidget {
    Q_OBJECT

public:
    ToolTextOverlay(const QString& caption, bool dropDown, QWidget* button);
    // Lays itself over the lower part of the button, where the caption stands.
    void place();
    QString caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_caption;
    bool m_dropDown;
};
