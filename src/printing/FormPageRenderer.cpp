/*
 * Prints one form page. PrintFormPage collects the page's top-level controls and passes each to a
 * PageRenderer method by kind: texts, labels, combo boxes and options first, then lines and
 * rectangles, then the optional area sketch, and finally a new page. The renderer reads each
 * control's print codes from its tag, which may replace the font, flip bold, move the box, blank
 * the text, spread it or underline it. Page coordinates become printer units through the state's
 * scale, and the pen width is 2 throughout and restored afterwards.
 */
#include "printing/FormPageRenderer.h"

#include "core/DateText.h"
#include "core/Rounding.h"
#include "core/Trim.h"
#include "forms/FormModel.h"
#include "printing/AreaSketch.h"
#include "printing/PageTransform.h"
#include "printing/PrintCanvas.h"
#include "printing/PrintCodes.h"
#include "printing/TextFit.h"
#include "shell/AppState.h"
#include "shell/StatusPanels.h"

#include <QStringList>

namespace {

constexpr double FontFactor = 1.143;
constexpr int RuleWidth = 2;  // dots

// "YYYY年M月D日" for a date; any other text prints as typed.
QString dateText(const QString& text)
{
    const QDate d = core::parseDateText(core::trimBlanks(text));
    // When the parse fails, the text prints untrimmed, as typed.
    return d.isValid() ? longDateText(d) : text;
}

class PageRenderer {
public:
    PageRenderer(PrintCanvas& canvas, const AppState& state, const FormModel& model)
        : m_canvas(canvas), m_state(state), m_model(model), m_design(model.design())
    {
    }

    void textBox(int slot);
    void label(int slot);
    void comboBox(int slot);
    void option(int slot);
    void lineControl(int slot);
    void rectangle(int slot);

private:
    PageBox boxOf(const ControlDesign& c) const { return {c.left, c.top, c.width, c.height}; }
    QString ownFontName(const ControlDesign& c) const { return c.fontName.isEmpty() ? m_design.defaultFontName : c.fontName; }
    double ownFontSize(const ControlDesign& c) const { return c.fontSize > 0 ? c.fontSize : m_design.defaultFontSize; }
    void setFont(const QString& name, double size, bool bold, const PrintCodes& codes);
    void boxedText(const PageBox& box, const QString& text, HAlign h, VAlign v);
    void spreadText(const PageBox& box, const QString& text);
    void underline(const PageBox& box, int extra = 0);
    void pageLine(int x1, int y1, int x2, int y2);

    PrintCanvas& m_canvas;
    const AppState& m_state;
    const FormModel& m_model;
    const FormDesign& m_design;
};

void PageRenderer::setFont(const QString& name, double size, bool bold, const PrintCodes& codes)
{
    // A font name or positive size from the codes wins over the control's own; boldReversed flips
    // the control's bold.
    m_canvas.setFontName(codes.fontName.isEmpty() ? name : codes.fontName);
    m_canvas.setFontSize(codes.fontSize > 0 ? codes.fontSize : size);
    m_canvas.setBold(codes.boldReversed ? !bold : bold);
}

void PageRenderer::pageLine(int x1, int y1, int x2, int y2)
{
    m_canvas.drawLine(QPointF(PageToPrinterX(m_state, x1), PageToPrinterY(m_state, y1)),
                      QPointF(PageToPrinterX(m_state, x2), PageToPrinterY(m_state, y2)));
}

void PageRenderer::underline(const PageBox& box, int extra)
{
    const int y = box.top + box.height;
    pageLine(box.left, y, box.left + box.width + extra, y);
}

void PageRenderer::boxedText(const PageBox& box, const QString& text, HAlign h, VAlign v)
{
    const int boxWidth = PageWidthOnPaper(m_state, box.width);
    const int boxHeight = PageHeightOnPaper(m_state, box.height);
    const FittedText fit = FitTextInBox(m_canvas, boxWidth, boxHeight, text, h, v);
    m_canvas.setFontSize(fit.size);
    const int x0 = PageToPrinterX(m_state, box.left) + fit.offsetX;
    const int y0 = PageToPrinterY(m_state, box.top) + fit.offsetY;
    // Fitted texts always draw at a line spacing of 1.
    DrawFittedText(m_canvas, fit, x0, y0, h, 1.0);
}

void PageRenderer::spreadText(const PageBox& box, const QString& text)
{
    // Blanks are removed, and the remaining characters are set at equal steps from the box's left
    // edge to its right, each taken as wide as "中" is high.
    const QString s = RemoveBlanks(text);
    const qsizetype n = s.size();
    if (n == 0)
        return;
    const double h = m_canvas.textHeight(QStringLiteral("中"));
    const int x = PageToPrinterX(m_state, box.left);
    // Vertically centred: the box height in printer units, less one character height, halved.
    const int y = PageToPrinterY(m_state, box.top) + core::wholeNumber((double(box.height) * m_state.PrintScaleY - h) / 2);
    if (n == 1) {
        m_canvas.drawText(QPointF(x, y), s);
        return;
    }
    // The step makes the last character end at the right edge. For a width of 1000, h = 100 and
    // four characters, step = 100 + 600/3 = 300, placing them at 0, 300, 600 and 900.
    const int step = core::wholeNumber(h + (double(box.width) * m_state.PrintScaleX - double(n) * h) / double(n - 1));
    for (qsizetype k = 0; k < n; ++k)
        m_canvas.drawText(QPointF(x + k * step, y), s.mid(k, 1));
}

void PageRenderer::textBox(int slot)
{
    const ControlDesign& c = m_model.controlDesign(slot);
    const bool visible = m_model.visible(slot);
    // Print codes are read only for a visible box or one whose tag prints when hidden; otherwise
    // the defaults apply.
    const bool readCodes = !c.tag.isEmpty() && (visible || PrintsWhenHidden(c.tag));
    const PrintCodes codes = readCodes ? ReadPrintCodes(c.tag) : PrintCodes();

    setFont(ownFontName(c), ownFontSize(c) * FontFactor, c.has(FlagBold), codes);
    const PageBox box = MovedBox(boxOf(c), codes);
    QString text = codes.date ? dateText(m_model.text(slot)) : core::trimRightBlanks(m_model.text(slot));
    if (codes.noText)
        text.clear();
    // Boxed text needs a visible box, but spread text and underlines need only the codes, so a
    // hidden box marked to print still shows them. A scrolling box is aligned to its top.
    if (!codes.spread) {
        if (visible && !text.isEmpty())
            boxedText(box, text, horizontalAlignment(c.align), c.has(FlagVScroll) ? VAlign::Top : VAlign::Centre);
    } else {
        spreadText(box, text);
    }
    // The long underline runs 500 page units past the box's right edge.
    if (codes.underlineLong)
        underline(box, 500);
    else if (codes.underline)
        underline(box);
}

void PageRenderer::label(int slot)
{
    const ControlDesign& c = m_model.controlDesign(slot);
    const QString caption = m_model.text(slot);
    if (caption.isEmpty() || NeverPrinted(c.tag) || !(m_model.visible(slot) || PrintsWhenHidden(c.tag)))
        return;
    const PrintCodes codes = ReadPrintCodes(c.tag);
    // Labels print in 仿宋_GB2312 unless their codes carry a font code, which switches them to their
    // own font.
    const QString name = codes.hasFontCode() ? ownFontName(c) : QStringLiteral("仿宋_GB2312");
    setFont(name, ownFontSize(c) * FontFactor, c.has(FlagBold), codes);
    const PageBox own = boxOf(c);
    const PageBox box = MovedBox(own, codes);

    static const QStringList trimmedUnits = {QStringLiteral("万吨/年"), QStringLiteral("亿立方米/年"),
                                             QStringLiteral("万立方米/年"), QStringLiteral("股份制")};
    const QString trimmed = core::trimBlanks(caption);
    if (!codes.spread) {
        // The four unit words print trimmed, and other captions keep their blanks; a date code
        // replaces either.
        QString text = trimmedUnits.contains(trimmed) ? trimmed : caption;
        if (codes.date)
            text = dateText(caption);
        boxedText(box, text, horizontalAlignment(c.align), VAlign::Centre);
    } else {
        spreadText(box, codes.date ? dateText(caption) : trimmed);
    }

    const QString bare = RemoveBlanks(caption);
    // Labels with this fore colour are underlined along the moved box, except the two captions
    // named. An underline code also underlines the unmoved box.
    if (c.foreColor == 0xFF0000 && bare != QStringLiteral("地质调查") && bare != QStringLiteral("年度报告"))
        underline(box);
    if (codes.underline)
        underline(own);
}

void PageRenderer::comboBox(int slot)
{
    const ControlDesign& c = m_model.controlDesign(slot);
    const bool readCodes = !c.tag.isEmpty() && (m_model.visible(slot) || PrintsWhenHidden(c.tag));
    const PrintCodes codes = readCodes ? ReadPrintCodes(c.tag) : PrintCodes();
    // Combo boxes start from 宋体 at their own size, without the 1.143 factor, and not bold.
    setFont(QStringLiteral("宋体"), ownFontSize(c), false, codes);

    QString text = core::trimBlanks(m_model.text(slot));
    // With afterBlank only the text after the first blank prints, so "01 北京" prints "北京"; a text
    // with no blank prints whole.
    if (codes.afterBlank) {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            text = core::trimBlanks(text.mid(blank + 1));
    }
    if (c.has(FlagPrintsNoText))
        text.clear();
    boxedText(MovedBox(boxOf(c), codes), text, HAlign::Left, VAlign::Centre);
}

void PageRenderer::option(int slot)
{
    const ControlDesign& c = m_model.controlDesign(slot);
    m_canvas.setFontName(QStringLiteral("宋体"));
    m_canvas.setFontSize(ownFontSize(c));
    m_canvas.setBold(false);
    const QString caption = m_model.text(slot);
    const bool selected = m_model.checked(slot);
    const QString word = RemoveBlanks(caption);
    QString text;
    // The three option words print as the word plus "(√)" or "(  )". Any other option prints its
    // caption, with "√" appended only when it is checked.
    if (word == QStringLiteral("变更") || word == QStringLiteral("延续") || word == QStringLiteral("保留"))
        text = word + (selected ? QStringLiteral("(√)") : QStringLiteral("(  )"));
    else
        text = selected ? caption + QStringLiteral("√") : caption;
    // Options read no print codes, and their text starts 100 printer units right of the control's
    // left edge, at its top.
    m_canvas.drawText(QPointF(PageToPrinterX(m_state, c.left) + 100, PageToPrinterY(m_state, c.top)), text);
}

void PageRenderer::lineControl(int slot)
{
    const ControlDesign& c = m_model.controlDesign(slot);
    // A line control runs corner to corner of its box, so a nonzero width and height together make
    // a diagonal.
    pageLine(c.left, c.top, c.left + c.width, c.top + c.height);
}

void PageRenderer::rectangle(int slot)
{
    const ControlDesign& c = m_model.controlDesign(slot);
    const int l = c.left, t = c.top, r = c.left + c.width, b = c.top + c.height;
    pageLine(l, t, r, t);
    pageLine(l, t, l, b);
    pageLine(l, b, r, b);
    pageLine(r, t, r, b);
}

}  // namespace

void PrintFormPage(PrintCanvas& canvas, AppState& state, const FormModel& model, int page, bool withSketch)
{
    canvas.ensurePageOpen();  // the page prints even when nothing on it does
    // The caller's pen width is kept here and restored after the new page.
    const int oldWidth = canvas.drawWidth();
    canvas.setDrawWidth(RuleWidth);

    PageRenderer renderer(canvas, state, model);
    QVector<int> onPage;
    for (int slot = 0; slot < model.controlCount(); ++slot) {
        const ControlDesign& c = model.controlDesign(slot);
        if (c.page == page && c.container.isEmpty())
            onPage.append(slot);
    }
    // Controls carrying text print first and lines and rectangles second, so rules are drawn over
    // any text they cross.
    for (const int slot : onPage) {
        switch (model.controlDesign(slot).kind) {
        case ControlKind::TextBox: renderer.textBox(slot); break;
        case ControlKind::Label: renderer.label(slot); break;
        case ControlKind::ComboBox: renderer.comboBox(slot); break;
        case ControlKind::Option: renderer.option(slot); break;
        default: break;
        }
    }
    for (const int slot : onPage) {
        switch (model.controlDesign(slot).kind) {
        case ControlKind::Line: renderer.lineControl(slot); break;
        case ControlKind::Rectangle: renderer.rectangle(slot); break;
        default: break;
        }
    }
    if (withSketch) {
        // The corner numbers in a font of our choosing, not whatever the last control left set.
        canvas.setFontName(QStringLiteral("宋体"));
        canvas.setBold(false);
        // Paper mode skips the canvas clear. The sketch narrows state.SketchX1..SketchY2 in place,
        // which is why the state is not const here.
        RenderAreaSketch(canvas, SketchPaper, state);
    }
    PrinterNewPage(canvas);
    canvas.setDrawWidth(oldWidth);
}
