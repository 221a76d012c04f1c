// The widget Prompter: caption, text, icon and button texts of its message boxes, and the answer of
// the button pressed.
#include "shell/views/WidgetPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using core::MsgAnswer;
using core::MsgButtons;
using core::MsgIcon;

Q_DECLARE_METATYPE(core::MsgIcon)
Q_DECLARE_METATYPE(core::MsgButtons)
Q_DECLARE_METATYPE(core::MsgAnswer)

class TestWidgetPrompter : public QObject {
    Q_OBJECT

private slots:
    void messageBox_data()
    {
        QTest::addColumn<MsgIcon>("icon");
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("buttonTexts");
        QTest::addColumn<int>("boxIcon");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("error ok") << MsgIcon::Critical << MsgButtons::Ok << u"确定"_s << QStringList{u"确定"_s}
                                  << int(QMessageBox::Critical) << MsgAnswer::Ok;
        QTest::newRow("question yes") << MsgIcon::Question << MsgButtons::YesNo << u"是"_s
                                      << QStringList{u"是"_s, u"否"_s} << int(QMessageBox::Question) << MsgAnswer::Yes;
        QTest::newRow("question no") << MsgIcon::Question << MsgButtons::YesNo << u"否"_s
                                     << QStringList{u"是"_s, u"否"_s} << int(QMessageBox::Question) << MsgAnswer::No;
        QTest::newRow("warning cancel") << MsgIcon::Exclamation << MsgButtons::YesNoCancel << u"取消"_s
                                        << QStringList{u"是"_s, u"否"_s, u"取消"_s} << int(QMessageBox::Warning)
                                        << MsgAnswer::Cancel;
        QTest::newRow("info ok/cancel") << MsgIcon::Information << MsgButtons::OkCancel << u"确定"_s
                                        << QStringList{u"确定"_s, u"取消"_s} << int(QMessageBox::Information)
                                        << MsgAnswer::Ok;
        QTest::newRow("no icon") << MsgIcon::None << MsgButtons::Ok << u"确定"_s << QStringList{u"确定"_s}
                                 << int(QMessageBox::NoIcon) << MsgAnswer::Ok;
    }
    void messageBox()
    {
        QFETCH(MsgIcon, icon);
        QFETCH(MsgButtons, buttons);
        QFETCH(QString, press);
        QFETCH(QStringList, buttonTexts);
        QFETCH(int, boxIcon);
        QFETCH(MsgAnswer, answer);

        QString seenCaption, seenText;
        QStringList seenButtons;
        int seenIcon = -1;
        // Inspect and answer the box once it runs its own event loop.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seenCaption = box->windowTitle();
            seenText = box->text();
            seenIcon = int(box->icon());
            for (QAbstractButton* b : box->buttons()) {
                seenButtons << b->text();
                if (b->text() == press)
                    b->click();
            }
        });
        WidgetPrompter prompter;
        const MsgAnswer got = prompter.message(u"缺少系统运行所必须的数据词典..."_s, u"错误"_s, icon, buttons);
        QCOMPARE(seenCaption, u"错误"_s);
        QCOMPARE(seenText, u"缺少系统运行所必须的数据词典..."_s);
        QCOMPARE(seenIcon, boxIcon);
        seenButtons.sort();
        buttonTexts.sort();
        QCOMPARE(seenButtons, buttonTexts);
        QCOMPARE(got, answer);
    }
};

QTEST_MAIN(TestWidgetPrompter)
#include "tst_widgetprompter.moc"
