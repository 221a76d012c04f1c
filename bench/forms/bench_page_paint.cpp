// Times whole repaints of each form's 说明 page (the page of notes, the one with the most captions),
// offscreen, as scrolling or uncovering the page repaints it. Showing the page paints it first, which
// places and lays out its captions; the repaints after it find them laid out for the same texts and
// screen.
//
//   bench_page_paint [repaints]   default 50 for each form
#include "forms/FormCatalog.h"
#include "forms/FormDesign.h"
#include "forms/FormModel.h"
#include "forms/views/FormPage.h"
#include "core/TwipScale.h"
#include "shell/AppState.h"
#include "shell/FontSubstitutions.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const AppState state;
    std::printf("%d repaints of each form's notes page, %s\n", repaints, qPrintable(QApplication::platformName()));
    for (int kind = 1; kind <= 7; ++kind) {
        const FormDesign* design = FormDesignOfKind(kind);
        if (!design)
            continue;
        int notes = -1;
        for (int i = 0; i < design->pages.size() && notes < 0; ++i)
            if (design->pages[i].key == QLatin1String("Explain"))
                notes = i;
        if (notes < 0)
            continue;
        FormModel model(*design);
        FormPage page(model, state, notes);
        const TwipScale s = TwipScale::of(&page);
        page.resize(s.px(design->pages[notes].width), s.px(design->pages[notes].height));
        auto start = std::chrono::steady_clock::now();
        page.show();
        QApplication::processEvents();
        const Milliseconds first = std::chrono::steady_clock::now() - start;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < repaints; ++i)
            page.repaint();
        const Milliseconds again = std::chrono::steady_clock::now() - start;
        std::printf("kind %d %-9s shown in %8.2f ms, then %8.3f ms a repaint\n", kind, qPrintable(design->formName),
                    first.count(), again.count() / repaints);
    }
    return 0;
}
