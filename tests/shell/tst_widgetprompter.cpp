// The widget Prompter: caption, text, icon and button texts of its message boxes, and the answer of
// the button pressed, of Esc and of the close box.
#include "shell/views/WidgetPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using core::MsgAnswer;
using core::MsgButtons;
using core::MsgIcon;

Q_DECLARE_METATYPE(core::MsgIcon)
Q_DECLARE_METATYPE(core::MsgButtons)
Q_DECLARE_METATYPE(core::MsgAnswer)
Q_DECLARE_METATYPE(core::EscapeAnswer)

class TestWidgetPrompter : public QObject {
    Q_OBJECT

private slots:
    void messageBox_data()
    {
        QTest::addColumn<MsgIcon>("icon");
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<core::EscapeAnswer>("escape");
        QTest::addColumn<QString>("press");  // a button's text, "<Esc>" or "<close box>"
        QTest::addColumn<QStringList>("buttonTexts");
        QTest::addColumn<int>("boxIcon");
        QTest::addColumn<MsgAnswer>("answer");
        using core::EscapeAnswer;
        const QStringList yesNo{u"是"_s, u"否"_s};
        QTest::newRow("error ok") << MsgIcon::Critical << MsgButtons::Ok << EscapeAnswer::No << u"确定"_s
                                  << QStringList{u"确定"_s} << int(QMessageBox::Critical) << MsgAnswer::Ok;
        QTest::newRow("error, Esc") << MsgIcon::Critical << MsgButtons::Ok << EscapeAnswer::No << u"<Esc>"_s
                                    << QStringList{u"确定"_s} << int(QMessageBox::Critical) << MsgAnswer::Ok;
        QTest::newRow("question yes") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::No << u"是"_s << yesNo
                                      << int(QMessageBox::Question) << MsgAnswer::Yes;
        QTest::newRow("question no") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::No << u"否"_s << yesNo
                                     << int(QMessageBox::Question) << MsgAnswer::No;
        QTest::newRow("question, Esc is No") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::No
                                             << u"<Esc>"_s << yesNo << int(QMessageBox::Question) << MsgAnswer::No;
        QTest::newRow("question, close box is No") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::No
                                                   << u"<close box>"_s << yesNo << int(QMessageBox::Question)
                                                   << MsgAnswer::No;
        // A question whose No would throw the user's work away: closing it is no answer at all.
        QTest::newRow("save question yes") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::Cancel
                                           << u"是"_s << yesNo << int(QMessageBox::Question) << MsgAnswer::Yes;
        QTest::newRow("save question no") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::Cancel
                                          << u"否"_s << yesNo << int(QMessageBox::Question) << MsgAnswer::No;
        QTest::newRow("save question, Esc") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::Cancel
                                            << u"<Esc>"_s << yesNo << int(QMessageBox::Question) << MsgAnswer::Cancel;
        QTest::newRow("save question, close box") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::Cancel
                                                  << u"<close box>"_s << yesNo << int(QMessageBox::Question)
                                                  << MsgAnswer::Cancel;
        QTest::newRow("warning cancel") << MsgIcon::Exclamation << MsgButtons::YesNoCancel << EscapeAnswer::No
                                        << u"取消"_s << QStringList{u"是"_s, u"否"_s, u"取消"_s}
                                        << int(QMessageBox::Warning) << MsgAnswer::Cancel;
        QTest::newRow("warning, Esc") << MsgIcon::Exclamation << MsgButtons::YesNoCancel << EscapeAnswer::No
                                      << u"<Esc>"_s << QStringList{u"是"_s, u"否"_s, u"取消"_s}
                                      << int(QMessageBox::Warning) << MsgAnswer::Cancel;
        QTest::newRow("info ok/cancel") << MsgIcon::Information << MsgButtons::OkCancel << EscapeAnswer::No
                                        << u"确定"_s << QStringList{u"确定"_s, u"取消"_s}
                                        << int(QMessageBox::Information) << MsgAnswer::Ok;
        QTest::newRow("info ok/cancel, close box") << MsgIcon::Information << MsgButtons::OkCancel << EscapeAnswer::No
                                                   << u"<close box>"_s << QStringList{u"确定"_s, u"取消"_s}
                                                   << int(QMessageBox::Information) << MsgAnswer::Cancel;
        QTest::newRow("no icon") << MsgIcon::None << MsgButtons::Ok << EscapeAnswer::No << u"确定"_s
                                 << QStringList{u"确定"_s} << int(QMessageBox::NoIcon) << MsgAnswer::Ok;
    }
    void messageBox()
    {
        QFETCH(MsgIcon, icon);
        QFETCH(MsgButtons, buttons);
        QFETCH(core::EscapeAnswer, escape);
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
            for (QAbstractButton* b : box->buttons())
                if (b->isVisible())
                    seenButtons << b->text();
            if (press == u"<Esc>"_s) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (press == u"<close box>"_s) {
                box->close();
            } else {
                for (QAbstractButton* b : box->buttons())
                    if (b->isVisible() && b->text() == press)
                        b->click();
            }
            // A box that ignored the key or the close is answered with its first button, so the
            // test ends; the answer then shows it.
            if (box->isVisible())
                box->buttons().first()->click();
        });
        WidgetPrompter prompter;
        const MsgAnswer got =
            prompter.message(u"缺少系统运行所必须的数据词典..."_s, u"错误"_s, icon, buttons, escape);
        QCOMPARE(seenCaption, u"错误"_s);
        QCOMPARE(seenText, u"缺少系统运行所必须的数据词典..."_s);
        QCOMPARE(seenIcon, boxIcon);
        seenButtons.sort();
        buttonTexts.sort();
        QCOMPARE(seenButtons, buttonTexts);
        QCOMPARE(got, answer);
    }

    // The open and the save dialog start where the other chose last.
    void fileDialogsShareOnePlace()
    {
        QTemporaryDir first, second;
        QVERIFY(first.isValid() && second.isValid());
        QFile file(first.filePath(u"申请.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString seenFolder;
        auto choose = [&](const QString& path) {
            QTimer::singleShot(0, this, [&seenFolder, path] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                seenFolder = dialog->directory().absolutePath();
                dialog->selectFile(path);
                static_cast<QDialog*>(dialog)->accept();  // the file dialog checks the name first
            });
        };
        WidgetPrompter prompter;
        const core::FileDialogRequest open;
        choose(file.fileName());
        QCOMPARE(prompter.openFile(open), file.fileName());

        choose(second.filePath(u"另存.xml"_s));
        QCOMPARE(prompter.saveFile(core::FileDialogRequest()), second.filePath(u"另存.xml"_s));
        QCOMPARE(seenFolder, first.path());

        choose(file.fileName());
        prompter.openFile(open);
        QCOMPARE(seenFolder, second.path());
    }

    // A filter label shows its patterns once: as written, or, where the label already names them
    // (case-blind patterns behind it), the label alone.
    void filterLabelsShowTheirPatternsOnce_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("labelsOnly");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("plain") << u"报盘文本文件(*.txt);;交换标准文件(*.xml)"_s << false
                               << QStringList{u"报盘文本文件(*.txt)"_s, u"交换标准文件(*.xml)"_s};
        QTest::newRow("case-blind patterns behind the label")
            << u"申报材料(*.doc,*.pdf) (*.[dD][oO][cC] *.[pP][dD][fF]);;所有文件(*.*) (*)"_s << true
            << QStringList{u"申报材料(*.doc,*.pdf)"_s, u"所有文件(*.*)"_s};
    }
    void filterLabelsShowTheirPatternsOnce()
    {
        QFETCH(QString, filter);
        QFETCH(bool, labelsOnly);
        QFETCH(QStringList, shown);
        for (const bool save : {false, true}) {
            QStringList seen;
            QTimer::singleShot(0, this, [&seen] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                if (auto* types = dialog->findChild<QComboBox*>(u"fileTypeCombo"_s))
                    for (int i = 0; i < types->count(); ++i)
                        seen << types->itemText(i);
                dialog->reject();
            });
            WidgetPrompter prompter;
            core::FileDialogRequest request;
            request.filter = filter;
            request.labelsOnly = labelsOnly;
            QVERIFY((save ? prompter.saveFile(request) : prompter.openFile(request)).isEmpty());
            QCOMPARE(seen, shown);
        }
    }
};

QTEST_MAIN(TestWidgetPrompter)
#include "tst_widgetprompter.moc"
