/*
 * Holds the tick and enable state of the twelve page boxes for one print dialog. The constructor
 * sets the start states from the mode and the form's plan. The select buttons and setTicked then
 * change only enabled boxes. flags and anyFlag read the result when printing.
 */
#include "printing/PageChoice.h"

#include "forms/FormRules.h"

PageChoice::PageChoice(Mode mode, const PrintPlan* plan) : m_mode(mode)
{
    // Box numbers outside 0..11 from a plan are ignored rather than indexing past the arrays.
    auto offer = [this](int box, bool tick) {
        if (box >= 0 && box < PageChoiceBoxes) {
            m_enabled[box] = true;
            m_ticked[box] = tick;
        }
    };
    if (mode == Mode::Sheets) {
        for (const int box : SheetBoxes)
            offer(box, true);
        return;
    }
    // In forms mode boxes 0 and 1 are always offered ticked, even when there is no plan.
    offer(0, true);
    offer(1, true);
    if (!plan)
        return;
    for (const int box : plan->tickedBoxes)
        offer(box, true);
    // Unticked boxes are applied after ticked ones, so a box listed in both ends enabled and
    // unticked.
    for (const int box : plan->untickedBoxes)
        offer(box, false);
}

QString PageChoice::caption(int box)
{
    static const char16_t* const captions[PageChoiceBoxes] = {
        u"封页",       u"填表说明",   u"第一页",     u"第二页",   u"变更表单", u"完成表单",
        u"拐点坐标表", u"区块图表一", u"区块图表二", u"区块图表三", u"第三页",  u"范围核实表"};
    return box >= 0 && box < PageChoiceBoxes ? QString::fromUtf16(captions[box]) : QString();
}

void PageChoice::setTicked(int box, bool ticked)
{
    if (box >= 0 && box < PageChoiceBoxes && m_enabled[box])
        m_ticked[box] = ticked;
}

bool PageChoice::selectButtonEnabled(int button) const
{
    return m_mode == Mode::Forms ? (button == 0 || button == 1) : (button == 2 || button == 3);
}

void PageChoice::pressSelectButton(int button)
{
    if (!selectButtonEnabled(button))
        return;
    // Buttons 0 and 2 tick every enabled box; buttons 1 and 3 untick them. A button of the other
    // frame was already refused above.
    const bool tick = button == 0 || button == 2;
    for (int box = 0; box < PageChoiceBoxes; ++box)
        if (m_enabled[box])
            m_ticked[box] = tick;
}

PrintPageFlags PageChoice::flags() const
{
    PrintPageFlags f{};
    for (int box = 0; box < PageChoiceBoxes; ++box)
        f[box] = m_enabled[box] && m_ticked[box];
    return f;
}

bool PageChoice::anyFlag() const
{
    for (const bool f : flags())
        if (f)
            return true;
    return false;
}
