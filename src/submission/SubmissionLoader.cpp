#include "submission/SubmissionLoader.h"

#include "area/AreaGrid.h"
#include "core/LeadingNumber.h"
#include "core/Prompter.h"
#include "core/Rounding.h"
#include "core/Trim.h"
#include "forms/FormCatalog.h"
#include "forms/FormClearing.h"
#include "forms/FormModel.h"
#include "forms/FormRules.h"
#include "shell/AppState.h"
#include "submission/CoordString.h"
#include "submission/ExchangeXml.h"
#include "submission/FieldTables.h"
#include "submission/FormArrays.h"
#include "submission/SubmissionTextFile.h"
#include "submission/SubmissionWriter.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <limits>

namespace {

QString s(const char16_t* text) { return QString::fromUtf16(text); }

// Holds back the grid's change signal while rows are filled: one change, with the grid complete, is
// reported when the guard ends.
class GridUpdate {
public:
    explicit GridUpdate(AreaGrid& grid) : m_grid(grid) { m_grid.beginUpdate(); }
    ~GridUpdate() { m_grid.endUpdate(); }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;

private:
    AreaGrid& m_grid;
};

// One step of a text file, read and checked before anything is placed in the form.
struct TextStep {
    enum Type { Continuation, Field, CoordinateSystem, Area } type = Field;
    QString label;  // Field: the trimmed key
    QString value;
    QVector<std::array<QString, 3>> rows;  // Area: the grid rows as written
    double announced = 0;                  // Area: the point count of the block header
    int dropped = 0;                       // Area: row lines after the announced rows, not read
};

bool isBlank(const QString& line) { return core::trimBlanks(line).isEmpty(); }

// A line after a coordinate block that is one of its rows: not blank, no key line, no continuation.
bool looksLikeRowLine(const QString& line)
{
    return !isBlank(line) && !line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1String("***"));
}

// The message for a block whose row count differs from its header; "" when they agree.
QString blockCountNotice(const TextStep& area)
{
    const qsizetype read = area.rows.size();
    if (read < area.announced)
        return QStringLiteral("文件中区域坐标只有%1行,少于标明的坐标点数%2,已读入现有的坐标,请检查区域坐标...")
            .arg(read)
            .arg(area.announced, 0, 'f', 0);
    if (area.dropped > 0)
        return QStringLiteral("文件中区域坐标多于标明的坐标点数%1,其后的%2行未读入,请检查区域坐标...")
            .arg(std::max(area.announced, 0.0), 0, 'f', 0)
            .arg(area.dropped);
    return QString();
}

// Cuts a row line into the grid's three columns: each column takes the text up to the next comma;
// when no comma is left it takes the whole rest, and so does every column after it.
std::array<QString, 3> splitRow(const QString& line)
{
    std::array<QString, 3> cells;
    QString rest = line;
    bool exhausted = false;
    for (QString& cell : cells) {
        if (exhausted) {
            cell = rest;
            continue;
        }
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            cell = rest;
            exhausted = true;
        } else {
            cell = rest.left(comma);
            rest = rest.mid(comma + 1);
        }
    }
    return cells;
}

// Reads the lines after the two header lines into steps; false when the file ends before a
// coordinate block's header.
bool parseTextSteps(const QStringList& lines, const LoaderProfile& profile, QVector<TextStep>& steps)
{
    for (int i = 2; i < lines.size(); ++i) {
        const QString& line = lines[i];
        TextStep step;
        if (line.startsWith(QLatin1String("***"))) {
            step.type = TextStep::Continuation;
            step.value = line.mid(3);
            steps.append(step);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        step.value = line.mid(eq + 1);
        if (profile.hasGrid && key == s(u"坐标系统")) {
            step.type = TextStep::CoordinateSystem;
        } else if (profile.appTypeLine && key == s(u"申请类型")) {
            continue;  // the form's kind is its application type
        } else if (profile.hasGrid && key == s(u"区域范围")) {
            step.type = TextStep::Area;
            if (i + 1 >= lines.size())
                return false;  // the block header is missing
            const QString header = lines[++i];
            const qsizetype colon = header.indexOf(QLatin1Char(':'));
            step.announced = core::roundHalfEven(core::leadingNumber(colon < 0 ? header : header.mid(colon + 1)));
            // The rows present are read, however many the header announces: the block ends early at
            // the end of the file or at a blank line, which is never a coordinate row.
            while (step.rows.size() < step.announced && i + 1 < lines.size() && !isBlank(lines[i + 1]))
                step.rows.append(splitRow(lines[++i]));
            if (step.rows.size() >= step.announced)
                for (int k = i + 1; k < lines.size() && looksLikeRowLine(lines[k]); ++k)
                    ++step.dropped;
        } else {
            step.type = TextStep::Field;
            step.label = core::trimBlanks(key);
        }
        steps.append(step);
    }
    return true;
}

class Placer {
public:
    Placer(const AppState& state, FormModel& model, const LoaderProfile& profile)
        : m_state(state), m_model(model), m_profile(profile)
    {
    }

    // The first enabled text box with the label gets the value and becomes the load target; else
    // the first combo with the label shows the value's code.
    void place(const QString& label, const QString& value, bool trimComboCode)
    {
        for (const QString& array : m_profile.textArrays) {
            for (int slot : ArraySlots(m_model, array)) {
                const ControlDesign& d = m_model.controlDesign(slot);
                if (d.kind == ControlKind::TextBox && d.label == label && m_model.enabled(slot)) {
                    m_model.setText(slot, value);
                    m_target = slot;
                    return;
                }
            }
        }
        for (const auto& [array, index] : m_profile.combos) {
            const QVector<int> targets = index < 0 ? ArraySlots(m_model, array) : QVector<int>{ArraySlot(m_model, array, index)};
            for (int slot : targets) {
                if (slot < 0)
                    continue;
                const ControlDesign& d = m_model.controlDesign(slot);
                if (d.kind == ControlKind::ComboBox && d.label == label) {
                    SelectComboByCode(m_state, m_model, slot, trimComboCode ? core::trimBlanks(value) : value);
                    return;
                }
            }
        }
    }

    void extendTarget(const QString& text)
    {
        if (m_target >= 0)
            m_model.setText(m_target, m_model.text(m_target) + QLatin1String("\r\n") + text);
    }

    // 1 selects Coor_Type(1), 2 selects Coor_Type(0); 0 counts as 1; other numbers change nothing.
    void applyCoordinateSystem(const QString& text)
    {
        double n = core::roundHalfEven(core::leadingNumber(text));
        if (n == 0)
            n = 1;
        if (n != 1 && n != 2)
            return;
        const int chosen = ArraySlot(m_model, s(u"Coor_Type"), n == 2 ? 0 : 1);
        const int other = ArraySlot(m_model, s(u"Coor_Type"), n == 2 ? 1 : 0);
        if (chosen >= 0)
            m_model.setChecked(chosen, true);
        if (other >= 0)
            m_model.setChecked(other, false);
    }

private:
    const AppState& m_state;
    FormModel& m_model;
    const LoaderProfile& m_profile;
    int m_target = -1;  // the text box that continuation lines extend; -1 until a field line filled one
};

void finishLoad(FormModel& model)
{
    const int office = ArraySlot(model, s(u"KsData"), 0);
    if (office >= 0)
        model.setText(office, QString());
}

bool loadText(AppState& state, FormModel& model, const LoaderProfile& profile, const QString& path,
              core::Prompter& prompter)
{
    QStringList lines;
    if (ReadSubmissionLines(path, lines) != TextFileRead::Ok)
        return false;
    if (!lines.value(0).contains(SubmissionHeaderLine()) || !lines.value(1).contains(profile.marker))
        return false;
    QVector<TextStep> steps;
    if (!parseTextSteps(lines, profile, steps))
        return false;

    ClearFormForLoad(model, profile);
    Placer placer(state, model, profile);
    QString notice;  // about the coordinate block that ends up in the grid
    for (const TextStep& step : steps) {
        switch (step.type) {
        case TextStep::Continuation: placer.extendTarget(step.value); break;
        case TextStep::Field: placer.place(step.label, step.value, true); break;
        case TextStep::CoordinateSystem: placer.applyCoordinateSystem(step.value); break;
        case TextStep::Area:
            notice = blockCountNotice(step);
            if (AreaGrid* grid = model.grid()) {
                const GridUpdate hold(*grid);
                grid->reset();
                grid->insertRows(1, int(step.rows.size()));
                for (int r = 0; r < step.rows.size(); ++r)
                    for (int c = 0; c < AreaGrid::Cols; ++c)
                        grid->setCell(r + 1, c, step.rows[r][c]);
            }
            break;
        }
    }
    finishLoad(model);
    if (!notice.isEmpty())
        prompter.message(notice, QStringLiteral("警告"), core::MsgIcon::Exclamation);
    return true;
}

// Every line break of an element's text becomes CR LF; a run of LFs gives half as many breaks
// (rounded up), and CR LF stays one break.
QString normaliseElementText(QString text)
{
    text.replace(QLatin1String("\n\n"), QLatin1String("\r\n"));
    text.replace(QLatin1String("\n"), QLatin1String("ZZZYYY"));
    text.replace(QLatin1String("ZZZYYY"), QLatin1String("\r\n"));
    text.replace(QLatin1String("\r\r\n"), QLatin1String("\r\n"));
    return text;
}

bool loadXml(AppState& state, FormModel& model, const LoaderProfile& profile, const QString& path)
{
    if (state.XmlDoc.documentElement().isNull()) {
        QDomDocument doc;
        if (LoadXmlFile(path, doc) != XmlLoadResult::Ok)
            return false;
        state.XmlDoc = doc;
    }
    const QList<QDomElement> elements = XmlElements(state.XmlDoc);
    ClearFormForLoad(model, profile);
    Placer placer(state, model, profile);
    for (const QDomElement& e : elements) {
        const QString label = FieldCodeToLabel(state, profile.kind, e.tagName());
        if (label.isEmpty())
            continue;
        const QString text = e.text();
        // The application's kind and type are the form's own: no field takes them.
        if (label == s(u"业务名称") || label == s(u"业务分类") || label == s(u"业务类型") || label == s(u"申请类型"))
            continue;
        if (profile.hasGrid && label == s(u"坐标系统")) {
            QString value = text;
            value.replace(QLatin1String("\n"), QLatin1String("\r\n"));
            placer.applyCoordinateSystem(value);
        } else if (profile.hasGrid && label == s(u"区域范围")) {
            state.RegionText = CoordStringToGridText(QString(text));
            RebuildAreaGrid(state, model);
        } else {
            placer.place(label, normaliseElementText(text), false);
        }
    }
    finishLoad(model);
    return true;
}

}  // namespace

LoaderProfile LoaderProfileForKind(int kind)
{
    LoaderProfile p;
    p.kind = kind;
    p.marker = KindMarker(kind);
    switch (kind) {
    case KindNew:
        p.textArrays = {s(u"KnData"), s(u"Kn1TxT"), s(u"Kn2TxT"), s(u"Kn5TxT")};
        p.combos = {{s(u"Kn1COM"), -1}};
        p.hasGrid = true;
        break;
    case KindChange:
    case KindExtension:
    case KindRetention:
        p.textArrays = {s(u"KnData"), s(u"Kn1TxT"), s(u"Kn2TxT"), s(u"KN3TxT"), s(u"Kn5TxT")};
        p.combos = {{s(u"Kn1COM"), -1}, {s(u"KN3Com"), 0}};
        p.hasGrid = true;
        p.appTypeLine = true;
        break;
    case KindGeoSurvey:
        p.textArrays = {s(u"KnData"), s(u"Kn1TxT"), s(u"Kn2TxT")};
        p.combos = {{s(u"Kn1Com"), -1}};
        p.hasGrid = true;
        break;
    case KindTransfer:
        p.textArrays = {s(u"KnData"), s(u"Kn1TxT"), s(u"Kn2TxT"), s(u"Kn3TxT")};
        p.combos = {{s(u"Kn1COM"), -1}, {s(u"Kn2COM"), -1}};
        break;
    case KindCancel:
        p.textArrays = {s(u"KnData"), s(u"Kn1TxT")};
        p.combos = {{s(u"Kn1COM"), -1}};
        break;
    default: break;
    }
    return p;
}

bool LoadSubmissionFile(AppState& state, FormModel& model, int kind, const QString& path, core::Prompter& prompter)
{
    return LoadSubmissionFile(state, model, LoaderProfileForKind(kind), path, prompter);
}

bool LoadSubmissionFile(AppState& state, FormModel& model, const LoaderProfile& profile, const QString& path,
                        core::Prompter& prompter)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        return false;
    // The field lookups use the table of the profile's kind.
    const bool isText = info.suffix().compare(QLatin1String("TXT"), Qt::CaseInsensitive) == 0;
    return isText ? loadText(state, model, profile, path, prompter) : loadXml(state, model, profile, path);
}

void SelectComboByCode(const AppState& state, FormModel& model, int slot, const QString& code)
{
    if (slot < 0 || core::trimBlanks(code).isEmpty())
        return;
    const QString label = model.controlDesign(slot).label;
    if (label.contains(s(u"矿种名称")) || label.endsWith(s(u"勘查矿种"))) {
        const double wanted = core::leadingNumber(code);
        for (const MineralCodeRec& rec : state.MineralCodes) {
            if (rec.Code == wanted) {
                model.setText(slot, QString::number(rec.Code) + QLatin1Char(' ') + rec.Name);
                return;
            }
        }
        return;
    }
    const QString withPoint = QLatin1Char(' ') + code + QLatin1Char('.');
    const QString withBlank = QLatin1Char(' ') + code + QLatin1Char(' ');
    const QStringList items = model.state(slot).items;
    for (int i = 0; i < items.size(); ++i) {
        const QString entry = QLatin1Char(' ') + items[i];
        if (entry.contains(withPoint) || entry.contains(withBlank)) {
            model.setListIndex(slot, i);
            return;
        }
    }
}

void RebuildAreaGrid(const AppState& state, FormModel& model)
{
    AreaGrid* grid = model.grid();
    if (!grid)
        return;
    const GridUpdate hold(*grid);
    grid->reset();
    if (!state.RegionText.isEmpty())
        FillAreaGridFromRegionText(state, model);
}

void FillAreaGridFromRegionText(const AppState& state, FormModel& model)
{
    AreaGrid* grid = model.grid();
    const QString& text = state.RegionText;
    const qsizetype firstLf = text.indexOf(QLatin1Char('\n'));
    if (!grid || text.isEmpty() || firstLf < 0)
        return;
    // Every row is taken, beyond 32,767 too; the count never asks for more rows than the text has
    // characters.
    const double count = core::roundHalfEven(core::leadingNumber(text.left(firstLf)));
    const int dataRows = int(qBound(0.0, count, double(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max()))));
    const GridUpdate hold(*grid);
    grid->reset();
    grid->insertRows(1, dataRows);
    int r = 1;
    qsizetype pos = firstLf + 1;
    for (qsizetype lf = text.indexOf(QLatin1Char('\n'), pos); lf >= 0 && r <= dataRows;
         lf = text.indexOf(QLatin1Char('\n'), pos)) {
        const QString piece = text.mid(pos, lf - pos);
        pos = lf + 1;
        if (core::trimBlanks(piece).isEmpty())
            break;
        const qsizetype c1 = piece.indexOf(QLatin1Char(','));
        const qsizetype c2 = c1 < 0 ? -1 : piece.indexOf(QLatin1Char(','), c1 + 1);
        if (c2 < 0)
            break;
        grid->setCell(r, 1, core::trimBlanks(piece.left(c1)));
        grid->setCell(r, 2, core::trimBlanks(piece.mid(c1 + 1, c2 - c1 - 1)));
        ++r;
    }
    for (int empty = r; empty <= dataRows; ++empty)
        grid->setCell(empty, 0, QString());
}

void ClearFormForLoad(FormModel& model, const LoaderProfile& profile)
{
    if (const FormRules* rules = FormRulesOfKind(profile.kind)) {
        ClearFormByRules(model, *rules);
        return;
    }
    // A kind without a form of its own: its boxes emptied, its combos without choice, its grid reset.
    for (const QString& array : profile.textArrays)
        for (int slot : ArraySlots(model, array))
            if (model.controlDesign(slot).kind == ControlKind::TextBox)
                model.setText(slot, QString());
    for (const auto& [array, index] : profile.combos) {
        const QVector<int> targets = index < 0 ? ArraySlots(model, array) : QVector<int>{ArraySlot(model, array, index)};
        for (int slot : targets) {
            if (slot < 0)
                continue;
            model.setListIndex(slot, -1);
            model.setText(slot, QString());
        }
    }
    if (AreaGrid* grid = model.grid())
        grid->reset();
}
