// How the tests that start the real program read its windows and tell a fault among them, against a
// scripted window lister: looks at the windows the program shows, one after another, the next taken
// once a moment has passed. A dialog that was closing when it was listed is met as a window whose name
// can no longer be read, or one that is gone or unnamed a moment later; a window that stays, named,
// is a fault.
#include "WindowWatch.h"

#include <QtTest>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// One look at the windows the program shows, in the order listed: by id, the name, or nothing when it
// cannot be read.
using Look = QList<std::pair<quint64, std::optional<QString>>>;
using Script = QList<Look>;

constexpr qint64 kPid = 4242;

class ScriptedLister : public testing::WindowLister {
public:
    explicit ScriptedLister(Script looks) : m_looks(std::move(looks)) {}

    QList<quint64> listWindows(qint64 pid) const override
    {
        QList<quint64> ids;
        if (pid == kPid)
            for (const auto& [id, name] : m_looks.value(m_at))
                ids << id;
        return ids;
    }
    std::optional<QString> windowName(quint64 window) const override
    {
        for (const auto& [id, name] : m_looks.value(m_at))
            if (id == window)
                return name;
        return std::nullopt;
    }
    // The last look stays as it is.
    void letAMomentPass() const override { m_at = std::min<int>(m_at + 1, int(m_looks.size()) - 1); }

private:
    Script m_looks;
    mutable int m_at = 0;
};

const QString mainTitle = u"探矿权登记【新立】-V5.6.3"_s;
const std::optional<QString> unreadable;

}  // namespace

Q_DECLARE_METATYPE(Look)
Q_DECLARE_METATYPE(Script)

class TestWindowWatch : public QObject {
    Q_OBJECT

private slots:
    // What a message says the program shows: a window whose name cannot be read has gone.
    void shownWindows_data()
    {
        QTest::addColumn<Look>("look");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("main window") << Look{{1, mainTitle}} << QStringList{mainTitle};
        QTest::newRow("dialog gone before its name was read")
            << Look{{1, mainTitle}, {2, unreadable}} << QStringList{mainTitle};
        QTest::newRow("main window and a box") << Look{{1, mainTitle}, {2, u"提示"_s}}
                                               << QStringList{mainTitle, u"提示"_s};
    }
    void shownWindows()
    {
        QFETCH(Look, look);
        QFETCH(QStringList, titles);
        const ScriptedLister lister({look});
        QStringList shown;
        for (const testing::ShownWindow& window : testing::shownWindows(lister, kPid))
            shown << window.title;
        QCOMPARE(shown, titles);
    }

    // While the program should show its main window only: an unexpected window is a fault when it is
    // still there a moment later, named; then the titles of what the program shows, else nothing.
    void unexpectedWindows_data()
    {
        QTest::addColumn<Script>("looks");
        QTest::addColumn<QStringList>("shows");
        QTest::newRow("main window only") << Script{{{1, mainTitle}}} << QStringList();
        QTest::newRow("main window unreadable") << Script{{{1, unreadable}}} << QStringList();
        QTest::newRow("dialog gone before its name was read")
            << Script{{{1, mainTitle}, {2, unreadable}}, {{1, mainTitle}}} << QStringList();
        QTest::newRow("dialog unreadable, listed still a moment later")
            << Script{{{1, mainTitle}, {2, unreadable}}} << QStringList();
        QTest::newRow("dialog named, gone a moment later")
            << Script{{{1, mainTitle}, {2, u"选择"_s}}, {{1, mainTitle}}} << QStringList();
        QTest::newRow("dialog named, unreadable a moment later")
            << Script{{{1, mainTitle}, {2, u"选择"_s}}, {{1, mainTitle}, {2, unreadable}}} << QStringList();
        QTest::newRow("window without a name, still unnamed a moment later")
            << Script{{{1, mainTitle}, {2, u""_s}}, {{1, mainTitle}, {2, u""_s}}} << QStringList();
        QTest::newRow("box that stays, named")
            << Script{{{1, mainTitle}, {2, u"提示"_s}}, {{1, mainTitle}, {2, u"提示"_s}}}
            << QStringList{mainTitle, u"提示"_s};
        QTest::newRow("window without a name, named a moment later")
            << Script{{{1, mainTitle}, {2, u""_s}}, {{1, mainTitle}, {2, u"提示"_s}}}
            << QStringList{mainTitle, u"提示"_s};
        QTest::newRow("dialog closing beside a box that stays")
            << Script{{{1, mainTitle}, {2, u"选择"_s}, {3, u"提示"_s}}, {{1, mainTitle}, {3, u"提示"_s}}}
            << QStringList{mainTitle, u"提示"_s};
        QTest::newRow("box that stays while the main window is unreadable")
            << Script{{{1, unreadable}, {2, u"提示"_s}}, {{1, mainTitle}, {2, u"提示"_s}}}
            << QStringList{mainTitle, u"提示"_s};
    }
    void unexpectedWindows()
    {
        QFETCH(Script, looks);
        QFETCH(QStringList, shows);
        const ScriptedLister lister(looks);
        QCOMPARE(testing::showsUnexpected(lister, kPid, {mainTitle}), shows);
    }
};

QTEST_GUILESS_MAIN(TestWindowWatch)
#include "tst_windowwatch.moc"
