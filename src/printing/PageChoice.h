#pragma once
// The page choice (打印申请表单) without its window: twelve boxes, one per printable page or sheet,
// their start states by print mode and form, the select-all and select-none buttons of the two
// frames, and the print flags read when 打 印 is pressed.
#include <QString>

#include <array>

struct PrintPlan;

constexpr int PageChoiceBoxes = 12;
using PrintPageFlags = std::array<bool, PageChoiceBoxes>;

// Box indexes of the block-range sheets.
constexpr int SheetBoxes[] = {7, 8, 9};

class PageChoice {
public:
    enum class Mode { Forms = 1, Sheets = 2 };

    // The start states: in forms mode boxes 0 and 1 and those the form's plan offers (ticked or
    // not); in sheet mode the three sheets. Every other box is unticked and disabled. `plan` may be
    // null (a kind without a form).
    PageChoice(Mode mode, const PrintPlan* plan);

    Mode mode() const { return m_mode; }
    static QString caption(int box);  // "封页", "填表说明", ...

    bool enabled(int box) const { return m_enabled[box]; }
    bool ticked(int box) const { return m_ticked[box]; }
    void setTicked(int box, bool ticked);  // a disabled box keeps its state

    // The frames and the four select buttons (0 全 选 and 1 全不选 of the forms frame, 2 全 选 and
    // 3 全不选 of the sheets frame).
    bool formsFrameEnabled() const { return m_mode == Mode::Forms; }
    bool sheetsFrameEnabled() const { return m_mode == Mode::Sheets; }
    bool selectButtonEnabled(int button) const;
    void pressSelectButton(int button);

    // What 打 印 prints: boxes enabled and ticked (a ticked disabled box does not count).
    PrintPageFlags flags() const;
    bool anyFlag() const;

private:
    Mode m_mode;
    std::array<bool, PageChoiceBoxes> m_enabled{};
    std::array<bool, PageChoiceBoxes> m_ticked{};
};
