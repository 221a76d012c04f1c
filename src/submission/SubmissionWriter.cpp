/*
 * Builds the submission text of one form. BuildSubmissionText writes the header line and the kind
 * marker, then hands a SubmissionWriter to the kind's section writer, which calls the field
 * writers here. Each writer appends CR LF terminated lines to m_text. When a mirror document is
 * given, mirrorField also sets the exchange XML elements that the kind's field table names for
 * each label. Values with line breaks are normalised to CR LF and split into "***" continuation
 * lines.
 */
#include "submission/SubmissionWriter.h"

#include "area/AreaGrid.h"
#include "core/LeadingNumber.h"
#include "core/Trim.h"
#include "forms/FormModel.h"
#include "submission/CoordString.h"
#include "submission/ExchangeXml.h"
#include "submission/FieldTables.h"
#include "submission/FormArrays.h"

#include <cmath>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// A lone CR or a lone LF becomes CR LF: the file's reader ends a line at CR and keeps a lone LF inside
// it, so either would not load back as the line break it was.
QString withCrLfBreaks(const QString& value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A CR followed by LF is already a full break, so the LF is skipped and "a\r\nb" stays as
        // it is. "a\rb" and "a\nb" both become "a\r\nb".
        if (c == QLatin1Char('\r')) {
            out += kCrLf;
            if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

SubmissionWriter::SubmissionWriter(const AppState& state, int kind, QDomDocument* mirror)
    : m_state(state), m_kind(kind), m_mirror(mirror)
{
}

void SubmissionWriter::line(const QString& text)
{
    m_text += text;
    m_text += kCrLf;
}

QString ComboCode(const QString& comboText)
{
    // Only the leading number counts. An integral value below 1e15 prints plainly, so "12 x" gives
    // "12". Other values print with up to 15 significant digits, so 2.5 gives "2.5".
    const double v = core::leadingNumber(comboText);
    if (v == 0)
        return QStringLiteral("0");
    if (std::fabs(v) < 1e15 && v == std::trunc(v))
        return QString::number(static_cast<long long>(v));
    return QString::number(v, 'g', 15);
}

void SubmissionWriter::WriteControlLine(const FormModel& model, int slot)
{
    // A negative slot writes nothing.
    if (slot < 0)
        return;
    const ControlDesign& design = model.controlDesign(slot);
    if (design.kind != ControlKind::TextBox && design.kind != ControlKind::ComboBox)
        return;
    const QString text = model.text(slot);
    if (core::trimBlanks(text).isEmpty())
        return;
    const QString whole = design.kind == ControlKind::ComboBox ? ComboCode(text) : text;
    // The exchange document receives the whole value with its original breaks; only the text line
    // is normalised and split.
    mirrorField(design.label, whole);
    const QString value = withCrLfBreaks(whole);

    // Every piece after a LF goes on a line of its own, led by "***".
    QString out = design.label + QLatin1Char('=');
    qsizetype pos = 0;
    // Each slice runs up to and including its LF, so the CR LF stays on the line it ends. "A\r\nB"
    // under label X becomes "X=A\r\n***B", and line() then adds the final CR LF.
    for (qsizetype lf = value.indexOf(QLatin1Char('\n')); lf >= 0; lf = value.indexOf(QLatin1Char('\n'), pos)) {
        out += value.mid(pos, lf - pos + 1);
        out += QLatin1String("***");
        pos = lf + 1;
    }
    out += value.mid(pos);
    line(out);
}

void SubmissionWriter::writeArray(const FormModel& model, const QString& array, bool enabledOnly)
{
    for (int slot : ArraySlots(model, array)) {
        if (enabledOnly && model.controlDesign(slot).kind == ControlKind::TextBox && !model.enabled(slot))
            continue;
        WriteControlLine(model, slot);
    }
}

void SubmissionWriter::writeControl(const FormModel& model, const QString& array, int index)
{
    WriteControlLine(model, ArraySlot(model, array, index));
}

void SubmissionWriter::writeCoordinateSystemLine(const FormModel& model)
{
    // Each checked option writes its own line, so there is one line per checked option and none
    // when no option is checked.
    for (int slot : ArraySlots(model, QStringLiteral("Coor_Type"))) {
        if (!model.checked(slot))
            continue;
        const QString value = model.controlDesign(slot).index == 0 ? QStringLiteral("2") : QStringLiteral("1");
        line(QStringLiteral("坐标系统=") + value);
        mirrorField(QStringLiteral("坐标系统"), value);
    }
}

void SubmissionWriter::writeAppTypeLine(const FormModel& model)
{
    for (int slot : ArraySlots(model, QStringLiteral("KN3OPT"))) {
        if (!model.checked(slot))
            continue;
        const QString value = QString::number(model.controlDesign(slot).index + 2);
        line(QStringLiteral("申请类型=") + value);
        mirrorField(QStringLiteral("申请类型"), value);
    }
}

void SubmissionWriter::writeAreaBlock(const FormModel& model)
{
    const AreaGrid* grid = model.grid();
    // Row 0 of the grid holds the header. With rows() equal to 6, n is 4: rows 1 to 4 are written
    // and the last row is not.
    if (!grid || grid->rows() <= 2)
        return;
    const int n = grid->rows() - 2;
    line();
    line(QStringLiteral("区域范围="));
    QString header;
    for (int c = 0; c < AreaGrid::Cols; ++c) {
        if (c > 0)
            header += QLatin1Char(',');
        header += grid->cell(0, c);
    }
    line(header + QStringLiteral("(坐标点数:") + QString::number(n) + QLatin1Char(')'));
    for (int r = 1; r <= n; ++r) {
        QString row;
        for (int c = 0; c < AreaGrid::Cols; ++c) {
            if (!row.isEmpty())
                row += QLatin1Char(',');
            row += grid->cell(r, c);
        }
        line(row);
    }
    mirrorField(QStringLiteral("区域范围"), GridToCoordString(*grid));
}

void SubmissionWriter::writeBusinessElements(const FormModel& model)
{
    if (!m_mirror)
        return;
    static const char16_t* const categories[] = {u"", u"探矿权", u"探矿权", u"探矿权", u"探矿权",
                                                 u"地质调查", u"探矿权", u"探矿权"};
    static const char16_t* const types[] = {u"", u"探矿权新立", u"探矿权变更", u"探矿权延续", u"探矿权保留",
                                            u"地质调查", u"探矿权转让", u"探矿权注销"};
    // The tables are indexed by kind and entry 0 is empty, so only kinds from 1 to KindCount are
    // looked up.
    if (m_kind < 1 || m_kind > KindCount)
        return;
    mirrorField(QStringLiteral("业务名称"), ArrayText(model, QStringLiteral("KnData"), 0));
    mirrorField(QStringLiteral("业务分类"), QString::fromUtf16(categories[m_kind]));
    mirrorField(QStringLiteral("业务类型"), QString::fromUtf16(types[m_kind]));
}

void SubmissionWriter::mirrorField(const QString& label, const QString& value)
{
    if (!m_mirror)
        return;
    // An empty element name means the kind's field table has no entry for this label, so the field
    // is not mirrored.
    const QString element = LabelToFieldCode(m_state, m_kind, label);
    if (element.isEmpty())
        return;
    // Control characters other than tab, CR and LF cannot stand in an XML document, not even as
    // character references: they are left out, so the saved file can be opened again.
    QString text = value;
    // A value holding U+0001 or an ESC character is mirrored without it, while tabs and line
    // breaks pass through.
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n'; });
    SetXmlElementText(*m_mirror, element, text);
}

QString KindMarker(int kind)
{
    // The change, extension and retention kinds share one marker, and BuildSubmissionText gives
    // them one section writer; any other kind gets an empty marker.
    switch (kind) {
    case KindNew: return QStringLiteral("***勘查新立申请***");
    case KindChange:
    case KindExtension:
    case KindRetention: return QStringLiteral("***勘查变更申请***");
    case KindGeoSurvey: return QStringLiteral("***勘查地质调查***");
    case KindTransfer: return QStringLiteral("***勘查转让申请***");
    case KindCancel: return QStringLiteral("***勘查注销申请***");
    default: return QString();
    }
}

QString BuildSubmissionText(const AppState& state, int kind, const FormModel& model, QDomDocument* mirror)
{
    SubmissionWriter out(state, kind, mirror);
    // This is the same text that SubmissionHeaderLine returns. For a kind outside the switch, the
    // result is this line, an empty line and nothing more.
    out.line(QStringLiteral("[勘查项目申请]"));
    out.line(KindMarker(kind));
    switch (kind) {
    case KindNew: WriteNewTabSection(out, model); break;
    case KindChange:
    case KindExtension:
    case KindRetention: WriteChangTabSection(out, model); break;
    case KindGeoSurvey: WriteDrawAreaSection(out, model); break;
    case KindTransfer: WriteCessTabSection(out, model); break;
    case KindCancel: WriteDelTabSection(out, model); break;
    default: break;
    }
    return out.text();
}
