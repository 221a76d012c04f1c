/*
 * Checks, through the CUPS library's record of its last request, whether the scheduler took a
 * document. askBeforeSubmission must come first, in the same thread, so the recorded status
 * belongs to the hand-over.
 */
#include "printing/views/PrinterSubmission.h"

#include <cups/cups.h>

void askBeforeSubmission(const QString& printerName)
{
    // An instance (queue/instance) prints through its queue.
    const QByteArray queue = printerName.section(QLatin1Char('/'), 0, 0).toUtf8();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state");
    // The answer is thrown away; the request is made only to refresh the library's last status.
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
}

QString submissionRefusal()
{
    // IPP's successful statuses end at IPP_STATUS_OK_EVENTS_COMPLETE, so any higher status is a
    // refusal.
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return {};
    return QString::fromUtf8(cupsLastErrorString());
}
