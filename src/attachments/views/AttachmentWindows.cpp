/*
 * Puts two hooks on an AttachmentServiceImpl; each builds its modal dialog over `parent` on the
 * stack and runs it until closed.
 */
#include "attachments/views/AttachmentWindows.h"

#include "attachments/AttachmentServiceImpl.h"
#include "attachments/views/FjList.h"
#include "attachments/views/FrmFjgl.h"

namespace attachments {

void useAttachmentWindows(AttachmentServiceImpl& service, QWidget* parent, MaterialListPrinter* printer,
                          std::function<void(int contextId)> showHelp)
{
    service.runManagerWindow = [parent, showHelp](AttachmentManager& manager) {
        FrmFjgl dialog(manager, parent);
        dialog.showHelp = showHelp;
        // exec blocks until the dialog closes, and the dialog is destroyed when the hook returns.
        dialog.exec();
    };
    service.runListWindow = [parent, printer](MaterialList& list) {
        FjList dialog(list, printer, parent);
        dialog.exec();
    };
}

}  // namespace attachments
