#pragma once
// The main window's toolbar as data: every button in toolbar order with its key, caption, tooltip and
// image numbers, the menu entries of the two drop-down buttons, and the live state the window shows:
// which image each button shows (on or off look), which menu entries are enabled and which kind
// button is pressed. A button is "off" when its image number is greater than the toolbar's tag (17);
// its click is then ignored by the command dispatch (PRO excepted).
#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVector>

enum class ToolStyle { Separator, Placeholder, Group, Plain, DropDown };

struct ToolMenuEntry {
    QString key;   // "" for a separator
    QString text;  // "-" for a separator
};

struct ToolButtonSpec {
    int index = 0;        // 1-based position in the toolbar
    QString key;          // "" for separators and the placeholder
    QString caption;
    QString tooltip;
    int onImage = 0;      // 1..17; 0 for separators and the placeholder
    ToolStyle style = ToolStyle::Separator;
    QVector<ToolMenuEntry> menu;

    bool hasImage() const { return onImage > 0; }
    // The seven kind buttons (images 1..7) have no off image.
    bool hasOffImage() const { return onImage > 7; }
};

// All 36 toolbar positions in order.
const QVector<ToolButtonSpec>& toolbarButtons();
const ToolButtonSpec* findToolButton(const QString& key);

// Key of the kind button of a kind 1..7 ("NEW", "CHANGE", ...), "" otherwise; and the reverse.
QString kindButtonKey(int kind);
int kindOfButtonKey(const QString& key);

// Where a caption overlay of a switched-off button lies, in twips relative to the toolbar's parent,
// and where its caption starts inside it. buttonRect is the button's box inside the toolbar.
struct ToolTextOverlayBox {
    QRect rect;       // left, top, width (button width - 250 drop-down / - 60 other), height 190
    int textX = 0;    // (width - caption width) * 0.5, may be negative for a wide caption
};
ToolTextOverlayBox toolTextOverlayGeometry(const QPoint& toolbarTopLeft, const QRect& buttonRect, bool dropDown,
                                        int captionWidth);

class ToolbarModel : public QObject {
    Q_OBJECT
public:
    static constexpr int ToolbarTag = 17;  // number of on images

    explicit ToolbarModel(QObject* parent = nullptr);

    // Image number the button shows now (0 for unknown keys and for buttons without an image).
    int image(const QString& key) const;
    // True when the button shows its off image.
    bool isOff(const QString& key) const;
    // SetToolButtonState: on (enabled) shows the on image and hides the overlay; off shows on image +
    // tag - 7 with the grey caption overlay. Buttons without an off image stay as they are.
    void SetToolButtonState(const QString& key, bool enabled);

    bool isMenuEntryEnabled(const QString& key) const;
    void setMenuEntryEnabled(const QString& key, bool enabled);

    // The kind buttons form one group: pressing one releases the others; releasing leaves none pressed.
    bool isPressed(const QString& key) const;
    void setKindButtonPressed(const QString& key, bool pressed);
    QString pressedKindButton() const { return m_pressed; }

    // The look the main window's load gives the toolbar.
    void applyStartState();

signals:
    void buttonLookChanged(const QString& key);
    void menuEntryChanged(const QString& key);
    void pressedChanged(const QString& key);

private:
    QHash<QString, int> m_image;
    QHash<QString, bool> m_menuEnabled;
    QString m_pressed;
};
