#pragma once
// The material list's "打 印": every page of the list (28 rows each) drawn by the form-page renderer
// on A4 portrait paper, with the list's own page-to-paper scales 1.2 and 1.45 for the time of the
// print, as one document on a fresh canvas of the printing subsystem.
#include "attachments/AttachmentHooks.h"
#include "printing/PrintCanvas.h"

#include <QString>

struct AppState;
namespace core {
class Prompter;
}

namespace attachments {

class MaterialList;

class MaterialListPrinter {
public:
    MaterialListPrinter(AppState& state, core::Prompter& prompter, CanvasFactory canvases);

    // Caption of the no-printer message.
    QString applicationTitle = QStringLiteral("Velmora");
    // The busy pointer while the pages are drawn.
    AttachmentHooks hooks;

    // True when the whole list went to the printer. Otherwise the user has been told why: no printer,
    // paper that is not A4 portrait, or a printer failure, after which nothing of the document is
    // printed. The scales are the same afterwards as before, whatever happened.
    bool print(const MaterialList& list);

private:
    AppState& m_state;
    core::Prompter& m_prompter;
    CanvasFactory m_canvases;
};

}  // namespace attachments
