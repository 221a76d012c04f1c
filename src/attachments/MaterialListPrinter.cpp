/*
 * Prints a MaterialList as one document. It first checks that a printer is installed, then takes a
 * canvas from the factory, sets portrait paper and refuses paper that does not fit A4 portrait. It
 * then fills one FormModel per page and hands each one to PrintFormPage. ScaleScope swaps in the
 * list's own print scales only for the drawing, and any failure ends in a single error message.
 */
#include "attachments/MaterialListPrinter.h"

#include "attachments/MaterialList.h"
#include "attachments/MaterialListDesign.h"
#include "core/Prompter.h"
#include "forms/FormModel.h"
#include "printing/FormPageRenderer.h"
#include "printing/PrintJob.h"
#include "shell/AppState.h"

namespace attachments {

namespace {

// The list's page-to-paper scales, put back whatever happens.
class ScaleScope {
public:
    // The current scales are saved before they are overwritten. The destructor puts them back on
    // every exit from the scope, including an early return.
    explicit ScaleScope(AppState& state) : m_state(state), m_x(state.PrintScaleX), m_y(state.PrintScaleY)
    {
        m_state.PrintScaleX = 1.2f;
        m_state.PrintScaleY = 1.45f;
    }
    ~ScaleScope()
    {
        m_state.PrintScaleX = m_x;
        m_state.PrintScaleY = m_y;
    }
    // Copying is disabled so that one saved pair of scales cannot be restored twice.
    ScaleScope(const ScaleScope&) = delete;
    ScaleScope& operator=(const ScaleScope&) = delete;

private:
    AppState& m_state;
    float m_x, m_y;
};

}  // namespace

MaterialListPrinter::MaterialListPrinter(AppState& state, core::Prompter& prompter, CanvasFactory canvases)
    : m_state(state), m_prompter(prompter), m_canvases(std::move(canvases))
{
}

bool MaterialListPrinter::print(const MaterialList& list)
{
    if (m_state.PrinterCount == 0) {
        m_prompter.message(QStringLiteral("你的 Windows 系统没有安装打印机，因此无法运行打印操作，请首先安装打印机。"),
                           applicationTitle, core::MsgIcon::None);
        return false;
    }
    // A missing factory, or a factory that returns no canvas, skips printing and reports "无法使用打印机"
    // with `withdrawn` left true.
    const std::shared_ptr<PrintCanvas> canvas = m_canvases ? m_canvases() : nullptr;
    QString failure;
    bool withdrawn = true;
    if (canvas) {
        SetPrinterPaper(m_state, *canvas, PaperOrientation::Portrait);
        if (!PaperFitsA4Portrait(*canvas)) {
            m_prompter.message(WrongPaperMessage(), QStringLiteral("错误"), core::MsgIcon::Exclamation);
            return false;
        }
        // These scopes start only after the paper check, so refused paper leaves the scales and
        // the busy pointer untouched. They end in reverse order when print returns.
        BusyScope busy(hooks);
        ScaleScope scales(m_state);
        // One model is reused for every page. This works because fillModel sets every header, row
        // and page-number field on each call.
        FormModel page(MaterialListDesign());
        // The loop stops at the first page after which the canvas reports a failure.
        for (int n = 0; n < list.pageCount() && !canvas->failed(); ++n) {
            list.fillModel(page, n);
            PrintFormPage(*canvas, m_state, page, 0, false);
        }
        // Success needs both no canvas failure and a successful end of the document. Otherwise the
        // canvas's failure text and the result of aborting the document go into the message.
        if (!canvas->failed() && PrinterEndDoc(*canvas))
            return true;
        failure = canvas->failure();
        withdrawn = canvas->abortDoc();
    }
    if (failure.isEmpty())
        failure = QStringLiteral("无法使用打印机");
    m_prompter.error(FailedPrintMessage(failure, withdrawn));
    return false;
}

}  // namespace attachments
