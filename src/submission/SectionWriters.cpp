// The section writers of the seven application forms: which controls go into the submission text,
// in which order.
#include "forms/FormModel.h"
#include "submission/SubmissionWriter.h"

namespace {
QString s(const char16_t* text) { return QString::fromUtf16(text); }

// Every section opens with a blank line, the cover array KnData and another blank line.
void writeCover(SubmissionWriter& out, const FormModel& model, bool enabledOnly = false)
{
    out.line();
    out.writeArray(model, s(u"KnData"), enabledOnly);
    out.line();
}

// The first, second and check pages that the new-grant and the change forms share.
void writeGrantPages(SubmissionWriter& out, const FormModel& model)
{
    out.writeArray(model, s(u"Kn1TxT"));
    out.writeArray(model, s(u"Kn1COM"));
    out.writeArray(model, s(u"Kn2TxT"));
    out.writeArray(model, s(u"Kn5TxT"));
}

// The close of a form with an area: coordinate system, business elements, the area block and a
// blank line.
void writeAreaClose(SubmissionWriter& out, const FormModel& model)
{
    out.writeCoordinateSystemLine(model);
    out.writeBusinessElements(model);
    out.writeAreaBlock(model);
    out.line();
}
}  // namespace

void WriteNewTabSection(SubmissionWriter& out, const FormModel& model)
{
    writeCover(out, model);
    writeGrantPages(out, model);
    writeAreaClose(out, model);
}

void WriteChangTabSection(SubmissionWriter& out, const FormModel& model)
{
    writeCover(out, model);
    out.writeAppTypeLine(model);
    out.writeArray(model, s(u"KN3TxT"));
    out.writeControl(model, s(u"KN3Com"), 0);
    out.line();
    writeGrantPages(out, model);
    writeAreaClose(out, model);
}

void WriteDrawAreaSection(SubmissionWriter& out, const FormModel& model)
{
    writeCover(out, model);
    out.writeArray(model, s(u"Kn1TxT"));
    out.writeArray(model, s(u"Kn1Com"));
    out.writeArray(model, s(u"Kn2TxT"));
    writeAreaClose(out, model);
}

void WriteCessTabSection(SubmissionWriter& out, const FormModel& model)
{
    writeCover(out, model, true);
    out.writeArray(model, s(u"Kn1TxT"), true);
    out.writeArray(model, s(u"Kn1COM"));
    out.writeArray(model, s(u"Kn2TxT"), true);
    out.writeArray(model, s(u"Kn2COM"));
    out.writeArray(model, s(u"Kn3TxT"), true);
    out.writeBusinessElements(model);
    out.line();
}

void WriteDelTabSection(SubmissionWriter& out, const FormModel& model)
{
    writeCover(out, model);
    out.writeArray(model, s(u"Kn1TxT"));
    out.writeArray(model, s(u"Kn1COM"));
    out.writeBusinessElements(model);
    out.line();
}
