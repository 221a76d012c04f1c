#pragma once
// The windows of the attachments subsystem put onto an AttachmentServiceImpl: the manager and the
// material list, both modal over `parent`.
#include <functional>

class QWidget;

namespace attachments {

class AttachmentServiceImpl;
class MaterialListPrinter;

void useAttachmentWindows(AttachmentServiceImpl& service, QWidget* parent, MaterialListPrinter* printer,
                          std::function<void(int contextId)> showHelp = {});

}  // namespace attachments
