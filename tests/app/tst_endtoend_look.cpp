// Qt's own parts of the program speak Chinese and are readable: the translations are loaded, the UI
// font is Noto Sans CJK SC while the form pages keep their design fonts, and disabled text has at
// least 4.5:1 contrast.
#include "EndToEndProgram.h"

#include "app/ApplicationLook.h"
#include "app/ProgramStart.h"
#include "TempProgramFolder.h"
#include "forms/FormModel.h"
#include "forms/views/FormView.h"
#include "forms/views/FormWindow.h"
#include "shell/views/TabMain.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class TestLook : public QObject {
    Q_OBJECT

private slots:
    // The program is started as main() starts it: its start loads the translations and the look.
    void initTestCase()
    {
        testing::TempProgramFolder folder;
        QVERIFY(folder.isValid());
        for (const char* part : {"DICT", "xmlmb", "help"})
            QVERIFY(folder.seed(QString::fromLatin1(part)));
        // A start that fails shows why in a box that waits for an answer: close it, the test fails.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        closer.start(200);
        const std::unique_ptr<RunningProgram> running = StartProgram(*qApp, folder.path());
        QVERIFY(running);
        QVERIFY2(QCoreApplication::translate("QPlatformTheme", "Cancel") == u"取消"_s,
                 "qtbase_zh_CN.qm not loaded (package qt6-translations-l10n)");
    }

    void qtDialogsSpeakChinese()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), u"确定"_s);
    }

    // What Qt formats by the default locale (dates and numbers in its dialogs and editors) is Chinese
    // whatever the system's locale.
    void qtFormatsChinese()
    {
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().territory(), QLocale::China);
        QCOMPARE(QLocale().toString(QDate(2026, 12, 14), u"d MMM"_s), u"14 12月"_s);
    }

    void uiFontOutsideTheFormPages()
    {
        QCOMPARE(QFontInfo(QApplication::font()).family(), u"Noto Sans CJK SC"_s);
        e2e::Program p;
        QVERIFY(p.started());
        QCOMPARE(QFontInfo(p.main().toolButton(u"NEW"_s)->font()).family(), u"Noto Sans CJK SC"_s);

        // A field of a form page keeps the font its design names.
        p.main().Toolbar_ButtonClick(u"NEW"_s);
        FormWindow* form = p.newForm();
        QVERIFY(form);
        const FormModel& m = *form->model();
        const int slot = m.slot(u"KnData"_s, 0);
        const ControlDesign& c = m.controlDesign(slot);
        const QString designFont = c.fontName.isEmpty() ? m.design().defaultFontName : c.fontName;
        QCOMPARE(form->view().controlWidget(slot)->font().family(), designFont);
    }

    void disabledTextIsReadable()
    {
        e2e::Program p;
        QVERIFY(p.started());
        p.main().Toolbar_ButtonClick(u"NEW"_s);
        FormWindow* form = p.newForm();
        QVERIFY(form);
        // The extreme-coordinate boxes are disabled text boxes on white.
        QWidget* extreme = form->view().controlWidget(form->model()->slot(u"Kn2TxT"_s, 2));
        QVERIFY(extreme && !extreme->isEnabled());
        const QPalette& pal = extreme->palette();
        QVERIFY2(contrast(pal.color(QPalette::Disabled, QPalette::Text), pal.color(QPalette::Disabled, QPalette::Base))
                     >= 4.5,
                 qPrintable(pal.color(QPalette::Disabled, QPalette::Text).name()));
        // Greyed options and labels on white.
        QVERIFY(contrast(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText), Qt::white) >= 4.5);
        QVERIFY(contrast(QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText), Qt::white) >= 4.5);
    }
};

QTEST_MAIN(TestLook)
#include "tst_endtoend_look.moc"
