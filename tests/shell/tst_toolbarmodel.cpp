// The toolbar as data: the on/off image rule, buttons that have no off look, the kind button group,
// the caption overlay geometry, the background picture choice and the edit menu's grid commands.
#include "shell/BackgroundPicture.h"
#include "shell/ToolbarCommands.h"
#include "shell/ToolbarModel.h"

#include <QSignalSpy>
#include <QtTest>

class TestToolbarModel : public QObject {
    Q_OBJECT

private slots:
    void switchLook_data();
    void switchLook();
    void kindButtonsHaveNoOffLook();
    void kindButtonGroup();
    void overlayGeometry_data();
    void overlayGeometry();
    void backgroundByScreenWidth_data();
    void backgroundByScreenWidth();
    void editMenuCommands();
};

// Each row gives a button key with its on image and its off image, and in every row the off image
// is the on image plus 10, for example OPEN 8 and 18.
void TestToolbarModel::switchLook_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("off");
    QTest::newRow("OPEN") << "OPEN" << 8 << 18;
    QTest::newRow("SAVE") << "SAVE" << 9 << 19;
    QTest::newRow("annex") << "annex" << 11 << 21;
    QTest::newRow("PRINT") << "PRINT" << 13 << 23;
    QTest::newRow("PRO") << "PRO" << 14 << 24;
    QTest::newRow("HELP") << "HELP" << 17 << 27;
}

// A new model starts with every listed button on. The state is set off twice and then on, so the
// change signal fires only for real changes.
void TestToolbarModel::switchLook()
{
    QFETCH(QString, key);
    QFETCH(int, on);
    QFETCH(int, off);
    ToolbarModel model;
    QSignalSpy changed(&model, &ToolbarModel::buttonLookChanged);
    QCOMPARE(model.image(key), on);
    model.SetToolButtonState(key, false);
    QCOMPARE(model.image(key), off);
    QVERIFY(model.isOff(key));
    model.SetToolButtonState(key, false);  // no change, no signal
    model.SetToolButtonState(key, true);
    QCOMPARE(model.image(key), on);
    QVERIFY(!model.isOff(key));
    // Two signals: one for the first switch off and one for the switch back on. The repeated off
    // call adds none.
    QCOMPARE(changed.size(), 2);
}

// Kind buttons 1 to 7 show an image in the range 1..7 and have no off look. Turning one off leaves
// its image unchanged and isOff false.
void TestToolbarModel::kindButtonsHaveNoOffLook()
{
    ToolbarModel model;
    for (int kind = 1; kind <= 7; ++kind) {
        const QString key = kindButtonKey(kind);
        const int image = model.image(key);
        QVERIFY(image >= 1 && image <= 7);
        model.SetToolButtonState(key, false);
        QCOMPARE(model.image(key), image);
        QVERIFY(!model.isOff(key));
    }
    // A key the model does not know is never reported as off.
    QVERIFY(!model.isOff(QStringLiteral("unknown")));
}

// Kind buttons form a group in which at most one is pressed, so pressing DEL after NEW releases
// NEW.
void TestToolbarModel::kindButtonGroup()
{
    ToolbarModel model;
    model.setKindButtonPressed(QStringLiteral("NEW"), true);
    model.setKindButtonPressed(QStringLiteral("DEL"), true);
    QVERIFY(!model.isPressed(QStringLiteral("NEW")));
    QVERIFY(model.isPressed(QStringLiteral("DEL")));
    // Releasing another button leaves the pressed one alone.
    model.setKindButtonPressed(QStringLiteral("NEW"), false);
    QCOMPARE(model.pressedKindButton(), QStringLiteral("DEL"));
    model.setKindButtonPressed(QStringLiteral("DEL"), false);
    QVERIFY(model.pressedKindButton().isEmpty());
    // SAVE is outside the kind group, so pressing it leaves no kind button pressed.
    model.setKindButtonPressed(QStringLiteral("SAVE"), true);  // not a kind button
    QVERIFY(model.pressedKindButton().isEmpty());
}

// Tracing the "plain" row with origin (100,20): x is 100+600+30 = 730, y is 20+30+750-230 = 570,
// the width is 750-60 = 690 and the height is a fixed 190. textX 145 is (690-400)/2, so the
// caption is centred in the overlay. In the drop-down row the width is 650, and (650-400)/2 gives
// 125.
void TestToolbarModel::overlayGeometry_data()
{
    QTest::addColumn<QRect>("button");
    QTest::addColumn<bool>("dropDown");
    QTest::addColumn<int>("captionWidth");
    QTest::addColumn<QRect>("overlay");
    QTest::addColumn<int>("textX");
    QTest::newRow("plain") << QRect(600, 30, 750, 750) << false << 400 << QRect(100 + 600 + 30, 20 + 30 + 750 - 230, 690, 190) << 145;
    QTest::newRow("drop-down leaves the arrow free") << QRect(0, 0, 900, 750) << true << 400
                                                     << QRect(100 + 30, 20 + 750 - 230, 650, 190) << 125;
    // The caption is wider than the overlay, so (440-600)/2 gives -80 and the text starts left of
    // the overlay's edge.
    QTest::newRow("wide caption starts left of the edge") << QRect(0, 0, 500, 750) << false << 600
                                                          << QRect(130, 540, 440, 190) << -80;
}

// Every row uses the same origin (100,20), which is added to the button's position.
void TestToolbarModel::overlayGeometry()
{
    QFETCH(QRect, button);
    QFETCH(bool, dropDown);
    QFETCH(int, captionWidth);
    QFETCH(QRect, overlay);
    QFETCH(int, textX);
    const ToolTextOverlayBox box = toolTextOverlayGeometry(QPoint(100, 20), button, dropDown, captionWidth);
    QCOMPARE(box.rect, overlay);
    QCOMPARE(box.textX, textX);
}

// Screen widths map to picture sizes by bands. Widths up to 700 get 640x480, widths from 701 get
// 800x600, 1024 through 1200 get 1024x768, 1280 gets 1365x1024 and 1920 gets 1680x1260.
void TestToolbarModel::backgroundByScreenWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("640") << 640 << QSize(640, 480);
    QTest::newRow("700") << 700 << QSize(640, 480);
    QTest::newRow("701") << 701 << QSize(800, 600);
    QTest::newRow("800") << 800 << QSize(800, 600);
    QTest::newRow("1000") << 1000 << QSize(800, 600);
    QTest::newRow("1024") << 1024 << QSize(1024, 768);
    QTest::newRow("1200") << 1200 << QSize(1024, 768);
    QTest::newRow("1280") << 1280 << QSize(1365, 1024);
    QTest::newRow("1920") << 1920 << QSize(1680, 1260);
}

// The screen width is turned into a picture index first, and the index into a size, so both
// functions are checked together.
void TestToolbarModel::backgroundByScreenWidth()
{
    QFETCH(int, width);
    QFETCH(QSize, picture);
    QCOMPARE(backgroundPictureSize(backgroundPictureIndex(width)), picture);
}

// Menu items 0..6 map to commands 1,2,3,0,4,5,6. Item 3 and item 7, one past the end, both give
// command 0.
void TestToolbarModel::editMenuCommands()
{
    const int expected[] = {1, 2, 3, 0, 4, 5, 6};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(gridEditCommandOfMenuItem(i), expected[i]);
    QCOMPARE(gridEditCommandOfMenuItem(7), 0);
}

QTEST_GUILESS_MAIN(TestToolbarModel)
#include "tst_toolbarmodel.moc"
