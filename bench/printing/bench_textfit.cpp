// Times FitTextInBox on a PDF printer canvas: a long text shrunk step by step into a small box (the
// fitting measures every character and line again at each size it tries) and a short one that
// fits as it is. Meant to run in a Release build (scripts/bench.sh). The canvas builds the font
// and its metrics once for each size the fitting tries, not once for every width it measures.
#include "printing/PainterCanvas.h"
#include "printing/TextFit.h"
#include "printing/views/PrinterDevice.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

double millisecondsPerFit(PrintCanvas& canvas, const QString& text, int width, int height, int rounds)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        canvas.setFontSize(10.5 * 1.143);
        FitTextInBox(canvas, width, height, text, HAlign::Left, VAlign::Centre);
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    PainterCanvas canvas(PrinterDevice::forPdfFile(dir.filePath(QStringLiteral("bench.pdf"))));
    canvas.setA4Paper(PaperOrientation::Portrait);
    canvas.setFontName(QStringLiteral("仿宋_GB2312"));
    const QString longText = QStringLiteral("本矿区位于某县城东北约二十公里处，交通便利，区内地形起伏较大，"
                                            "出露地层主要为奥陶系灰岩及第四系松散堆积物。")
                                 .repeated(3);
    const QString shortText = QStringLiteral("探矿权人名称");
    const double longFit = millisecondsPerFit(canvas, longText, 3000, 600, 20);
    const double shortFit = millisecondsPerFit(canvas, shortText, 3000, 600, 200);
    std::printf("long text (%lld characters, shrunk to fit): %.3f ms a fit\n", static_cast<long long>(longText.size()),
                longFit);
    std::printf("short text (fits as it is): %.3f ms a fit\n", shortFit);
    canvas.abortDoc();
    return 0;
}
