// The section writers of the seven application forms: which controls go into the submission text,
// in which order.
#include "forms/FormModel.h"
#include "submission/SubmissionWriter.h"

namespace {
QString s(const char16_t* text) { return QString::fromUtf16(text); }
}

void WriteNewTabSection(SubmissionWriter& out, const FormModel& model)
{
    out.line();
    out.writeArray(model, s(u"KnData"));
    out.line();
    out.writeArray(model, s(u"Kn1TxT"));
    out.writeArray(model, s(u"Kn1COM"));
    out.writeArray(model, s(u"Kn2TxT"));
    out.writeArray(model, s(u"Kn5TxT"));
    out.writeCoordinateSystemLine(model);
    out.writeBusinessElements(model);
    out.writeAreaBlock(model);
    out.line();
}

void WriteChangTabSection(SubmissionWriter& out, const FormModel& model)
{
    out.line();
    out.writeArray(model, s(u"KnData"));
    out.line();
    out.writeAppTypeLine(model);
    out.writeArray(model, s(u"KN3TxT"));
    out.writeControl(model, s(u"KN3Com"), 0);
    out.line();
    out.writeArray(model, s(u"Kn1TxT"));
    out.writeArray(model, s(u"Kn1COM"));
    out.writeArray(model, s(u"Kn2TxT"));
    out.writeArray(model, s(u"Kn5TxT"));
    out.writeCoordinateSystemLine(model);
    out.writeBusinessElements(model);
    out.writeAreaBlock(model);
    out.line();
}

void WriteDrawAreaSection(SubmissionWriter& out, const FormModel& model)
{
    out.line();
    out.writeArray(model, s(u"KnData"));
    out.line();
    out.writeArray(model, s(u"Kn1TxT"));
    out.writeArray(model, s(u"Kn1Com"));
    out.writeArray(model, s(u"Kn2TxT"));
    out.writeCoordinateSystemLine(model);
    out.writeBusinessElements(model);
    out.writeAreaBlock(model);
    out.line();
}

void WriteCessTabSection(SubmissionWriter& out, const FormModel& model)
{
    out.line();
    out.writeArray(model, s(u"KnData"), true);
    out.line();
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
    out.line();
    out.writeArray(model, s(u"KnData"));
    out.line();
    out.writeArray(model, s(u"Kn1TxT"));
    out.writeArray(model, s(u"Kn1COM"));
    out.writeBusinessElements(model);
    out.line();
}
