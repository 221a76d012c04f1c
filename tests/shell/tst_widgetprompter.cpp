// The widget Prompter: caption, text, icon and button texts of its message boxes, and the answer of
// the button pressed, of Esc and of the close box.
#include "shell/views/WidgetPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using core::MsgAnswer;
using core::MsgButtons;
using core::MsgIcon;

// These declarations let the core enums serve as QTest column types and be read back with QFETCH.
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
        // The expected QMessageBox icon is held as an int, so it can be compared with the shown
        // box's icon without declaring QMessageBox::Icon as a metatype.
        QTest::addColumn<int>("boxIcon");
        QTest::addColumn<MsgAnswer>("answer");
        using core::EscapeAnswer;
        const QStringList yesNo{u"是"_s, u"否"_s};
        // With only an OK button, Esc also answers Ok, as the next row shows.
        QTest::newRow("error ok") << MsgIcon::Critical << MsgButtons::Ok << EscapeAnswer::No << u"确定"_s
                                  << QStringList{u"确定"_s} << int(QMessageBox::Critical) << MsgAnswer::Ok;
        QTest::newRow("error, Esc") << MsgIcon::Critical << MsgButtons::Ok << EscapeAnswer::No << u"<Esc>"_s
                                    << QStringList{u"确定"_s} << int(QMessageBox::Critical) << MsgAnswer::Ok;
        QTest::newRow("question yes") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::No << u"是"_s << yesNo
                                      << int(QMessageBox::Question) << MsgAnswer::Yes;
        QTest::newRow("question no") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::No << u"否"_s << yesNo
                                     << int(QMessageBox::Question) << MsgAnswer::No;
        // With EscapeAnswer::No, both Esc and the close box of a Yes/No box answer No.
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
        // With EscapeAnswer::Cancel, Esc and the close box answer Cancel although the box still
        // shows only 是 and 否, as the buttonTexts of these rows show.
        QTest::newRow("save question, Esc") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::Cancel
                                            << u"<Esc>"_s << yesNo << int(QMessageBox::Question) << MsgAnswer::Cancel;
        QTest::newRow("save question, close box") << MsgIcon::Question << MsgButtons::YesNo << EscapeAnswer::Cancel
                                                  << u"<close box>"_s << yesNo << int(QMessageBox::Question)
                                                  << MsgAnswer::Cancel;
        // MsgIcon::Exclamation shows QMessageBox::Warning. When the box has a Cancel button, Esc
        // and the close box answer Cancel even though escape is No, as this row and "info
        // ok/cancel, close box" show.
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
        // MsgIcon::None shows a box with no icon.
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
        // Set to -1 so that a box never seen leaves a value matching no expected icon, and the
        // compare fails.
        int seenIcon = -1;
        // Inspect and answer the box once it runs its own event loop.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no message box is modal when the timer fires, nothing is recorded and the
            // compares below fail.
            if (!box)
                return;
            seenCaption = box->windowTitle();
            seenText = box->text();
            seenIcon = int(box->icon());
            // Only visible buttons are counted, so a button the box holds without showing it is
            // not compared with buttonTexts.
            for (QAbstractButton* b : box->buttons())
                if (b->isVisible())
                    seenButtons << b->text();
            if (press == u"<Esc>"_s) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (press == u"<close box>"_s) {
                // close() sends the same close event as the title bar's close box.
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
        // Both lists are sorted, so the compare checks which texts appear and not the order the
        // box keeps its buttons in.
        seenButtons.sort();
        buttonTexts.sort();
        QCOMPARE(seenButtons, buttonTexts);
        // The answer is compared last, once message() has returned from the closed box.
        QCOMPARE(got, answer);
    }

    // A message of thousands of lines (every file a store named) makes a box that fits the screen: its
    // 确定 on the screen, the whole text there to scroll through, the box's text as given. Each way of
    // closing it answers as for a short one.
    void longMessageFitsTheScreen_data()
    {
        QTest::addColumn<QString>("press");
        QTest::newRow("确定") << u"确定"_s;
        QTest::newRow("Esc") << u"<Esc>"_s;
        QTest::newRow("close box") << u"<close box>"_s;
    }
    void longMessageFitsTheScreen()
    {
        QFETCH(QString, press);
        // 3000 lines joined with CRLF make a text far taller than any screen.
        QString text = u"保存成功!\r\n保存期间写入存储目录的以下文件已保留在其中："_s;
        for (int i = 1; i <= 3000; ++i)
            text += u"\r\n扫描件/第%1页.pdf"_s.arg(i);
        QRect screen, box, okButton;
        bool wholeTextShown = false;
        QString seenText;
        QTimer::singleShot(0, this, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown)
                return;
            // availableGeometry leaves out the parts of the screen taken by taskbars and docks.
            screen = shown->screen()->availableGeometry();
            box = shown->frameGeometry();
            seenText = shown->text();
            // The whole text must sit, unshortened, in some label that is visible within the box,
            // so a box that fits only by cutting the text fails.
            for (const QLabel* label : shown->findChildren<QLabel*>())
                wholeTextShown = wholeTextShown || (label->isVisibleTo(shown) && label->text() == text);
            for (QAbstractButton* b : shown->buttons())
                if (b->isVisible() && b->text() == u"确定"_s)
                    okButton = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
            if (press == u"<Esc>"_s)
                QTest::keyClick(shown, Qt::Key_Escape);
            else if (press == u"<close box>"_s)
                shown->close();
            else if (QWidget* under = shown->childAt(shown->mapFromGlobal(okButton.center())))
                QTest::mouseClick(under, Qt::LeftButton, {}, under->rect().center());
            // A box still open is rejected so the test ends instead of hanging; the answer
            // compared below then tells whether the chosen way of closing worked.
            if (shown->isVisible())
                shown->reject();
        });
        WidgetPrompter prompter;
        // The buttons and the escape answer are left to message()'s defaults; an information box
        // must answer Ok to each of the three ways of closing it.
        QCOMPARE(prompter.message(text, u"提示"_s, MsgIcon::Information), MsgAnswer::Ok);
        QCOMPARE(seenText, text);
        QVERIFY(wholeTextShown);
        // frameGeometry includes the title bar and frame, so the whole window, not just its
        // contents, must lie inside the available screen area.
        QVERIFY2(screen.contains(box), qPrintable(u"a box at %1,%2 of %3x%4 on a screen of %5x%6"_s.arg(box.x())
                                                      .arg(box.y()).arg(box.width()).arg(box.height())
                                                      .arg(screen.width()).arg(screen.height())));
        // An empty rectangle means no visible 确定 button was found.
        QVERIFY(!okButton.isEmpty());
        QVERIFY(screen.contains(okButton));
    }

    // The open and the save dialog start where the other chose last.
    void fileDialogsShareOnePlace()
    {
        // Two separate folders, so the folder a dialog starts in shows which earlier choice it
        // remembered.
        QTemporaryDir first, second;
        QVERIFY(first.isValid() && second.isValid());
        // The file is created empty so that it exists when the open dialog is asked to select it.
        QFile file(first.filePath(u"申请.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString seenFolder;
        // choose() schedules the answer before the blocking dialog call. path is captured by value
        // because the inner lambda runs after choose() has returned, while seenFolder lives until
        // the end of this test.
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
        // The same request is used for every open, so any change in where a dialog starts comes
        // from the prompter.
        const core::FileDialogRequest open;
        choose(file.fileName());
        // The folder the first dialog starts in is not checked; only the returned path is.
        QCOMPARE(prompter.openFile(open), file.fileName());

        choose(second.filePath(u"另存.xml"_s));
        QCOMPARE(prompter.saveFile(core::FileDialogRequest()), second.filePath(u"另存.xml"_s));
        // The save dialog starts in the folder of the file just opened.
        QCOMPARE(seenFolder, first.path());

        choose(file.fileName());
        prompter.openFile(open);
        // The open dialog now starts where the save dialog chose last, so both kinds of dialog
        // share one remembered folder.
        QCOMPARE(seenFolder, second.path());
    }

    // Every file dialog lists the files its filter names whatever the case of their extension (as
    // the common dialogs of a case-blind file system do), while each filter label reads as written,
    // its patterns shown once. `listed` holds what each filter in turn lists.
    void filtersMatchAnyCaseUnderTheirOwnLabels_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<QStringList>>("listed");
        // Extensions are mixed upper and lower case, and the filters below are written in lower
        // case.
        const QStringList submissions{u"X.TXT"_s, u"y.txt"_s, u"z.xml"_s, u"vlmrn.XCK"_s};
        // The last filter names a whole file name and still lists vlmrn.XCK, so the names match
        // regardless of case.
        QTest::newRow("open a submission")
            << u"报盘文本文件(*.txt);;交换标准文件(*.xml);;存储的申报资料(VLMRN.xck)"_s << submissions
            << QStringList{u"报盘文本文件(*.txt)"_s, u"交换标准文件(*.xml)"_s, u"存储的申报资料(VLMRN.xck)"_s}
            << QList<QStringList>{{u"X.TXT"_s, u"y.txt"_s}, {u"z.xml"_s}, {u"vlmrn.XCK"_s}};
        QTest::newRow("submission text") << u"报盘文本文件(*.txt)"_s << submissions
                                         << QStringList{u"报盘文本文件(*.txt)"_s}
                                         << QList<QStringList>{{u"X.TXT"_s, u"y.txt"_s}};
        QTest::newRow("exchange file") << u"交换标准文件(*.xml)"_s << QStringList{u"X.TXT"_s, u"Z.Xml"_s}
                                       << QStringList{u"交换标准文件(*.xml)"_s} << QList<QStringList>{{u"Z.Xml"_s}};
        QTest::newRow("coordinate file") << u"文本文件 (*.txt)"_s << QStringList{u"a.TxT"_s, u"b.csv"_s}
                                         << QStringList{u"文本文件 (*.txt)"_s} << QList<QStringList>{{u"a.TxT"_s}};
        // A label that names other patterns than it lets through gives them in a group of its own.
        QTest::newRow("attachment document")
            << u"申报材料(*.doc,*.jpeg,*.pdf) (*.doc *.jpg *.jpeg *.pdf);;所有文件(*.*) (*)"_s
            << QStringList{u"方案.PDF"_s, u"b.Jpg"_s, u"c.doc"_s, u"d.txt"_s, u"README"_s}
            << QStringList{u"申报材料(*.doc,*.jpeg,*.pdf)"_s, u"所有文件(*.*)"_s}
            << QList<QStringList>{{u"b.Jpg"_s, u"c.doc"_s, u"方案.PDF"_s},
                                  {u"README"_s, u"b.Jpg"_s, u"c.doc"_s, u"d.txt"_s, u"方案.PDF"_s}};
    }
    void filtersMatchAnyCaseUnderTheirOwnLabels()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, files);
        QFETCH(QStringList, shown);
        QFETCH(QList<QStringList>, listed);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const QString& name : files) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The expected names are sorted because the names read back from the view are sorted
        // before they are compared.
        for (QStringList& names : listed)
            names.sort();
        // Every row is run twice, first through an open dialog and then through a save dialog.
        for (const bool save : {false, true}) {
            QStringList seenLabels;
            QList<QStringList> seenListed;
            QStringList typedNames;
            QTimer::singleShot(0, this, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                // These object names belong to the widgets of Qt's own file dialog; if they are
                // not found, the seen lists stay empty and the compares below fail.
                if (auto* types = dialog->findChild<QComboBox*>(u"fileTypeCombo"_s))
                    for (int i = 0; i < types->count(); ++i)
                        seenLabels << types->itemText(i);
                // Qt's own file list is lenient about case; a native dialog matches the patterns as
                // given. The list is made to match as written, so the patterns themselves must be case-blind.
                dialog->setFilter(dialog->filter() | QDir::CaseSensitive);
                auto* view = dialog->findChild<QListView*>(u"listView"_s);
                const QStringList filters = dialog->nameFilters();
                auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
                // If the list view is missing, the loop does nothing and the compare of listed
                // names fails.
                for (int i = 0; view && i < filters.size() && i < listed.size(); ++i) {
                    // A save dialog gives a typed name the extension of the filter chosen.
                    name->setText(u"申请.abc"_s);
                    dialog->selectNameFilter(filters.at(i));
                    typedNames << name->text();
                    QStringList names;
                    // The folder is read in the background: wait until the filter's files show (what
                    // it shows in the end is compared below).
                    static_cast<void>(QTest::qWaitFor([&] {
                        names.clear();
                        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
                        names.sort();
                        return names == listed.at(i);
                    }, 2000));
                    seenListed << names;
                }
                // Rejecting the dialog makes the call return an empty string, which is checked
                // next.
                dialog->reject();
            });
            WidgetPrompter prompter;
            core::FileDialogRequest request;
            request.filter = filter;
            request.startFolder = folder.path();
            QVERIFY((save ? prompter.saveFile(request) : prompter.openFile(request)).isEmpty());
            QCOMPARE(seenLabels, shown);
            QCOMPARE(seenListed, listed);
            // Neither '*' nor '[' may reach a typed name, so a filter gives it only an extension
            // and never its pattern text.
            for (const QString& typed : std::as_const(typedNames))  // an extension, never a pattern
                QVERIFY2(!typed.contains(u'[') && !typed.contains(u'*'), qPrintable(typed));
        }
    }
};

// QTEST_MAIN creates a QApplication, which the message boxes and file dialogs need.
QTEST_MAIN(TestWidgetPrompter)
#include "tst_widgetprompter.moc"
