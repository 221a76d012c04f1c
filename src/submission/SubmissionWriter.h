#pragma once
// Builds the submission text of one application form, line by line, and - during an exchange XML
// save - mirrors every written field into the exchange document (the XML mirror).
#include "shell/AppState.h"

#include <QDomDocument>
#include <QString>

class FormModel;

class SubmissionWriter {
public:
    // `mirror` is the exchange document to fill, or nullptr for a plain text save.
    SubmissionWriter(const AppState& state, int kind, QDomDocument* mirror = nullptr);

    int kind() const { return m_kind; }
    bool mirroring() const { return m_mirror != nullptr; }

    // One line followed by CR LF.
    void line(const QString& text = QString());

    // The field line of one text box or combo box with its continuation lines; nothing for a blank
    // control. Mirrors the field into the exchange document.
    void WriteControlLine(const FormModel& model, int slot);
    // Every element of a control array, by index; `enabledOnly` skips disabled text boxes.
    void writeArray(const FormModel& model, const QString& array, bool enabledOnly = false);
    void writeControl(const FormModel& model, const QString& array, int index);

    // "坐标系统=" for every selected Coor_Type option (index 0 gives 2, index 1 gives 1).
    void writeCoordinateSystemLine(const FormModel& model);
    // "申请类型=" for every selected KN3OPT option (index + 2).
    void writeAppTypeLine(const FormModel& model);
    // The area block: an empty line, "区域范围=", the header and the rows; nothing for an empty grid.
    void writeAreaBlock(const FormModel& model);
    // The business name, category and type elements (exchange document only).
    void writeBusinessElements(const FormModel& model);

    // Sets the elements that the kind's field table names for `label` (exchange document only).
    void mirrorField(const QString& label, const QString& value);

    QString text() const { return m_text; }

private:
    const AppState& m_state;
    int m_kind;
    QDomDocument* m_mirror;
    QString m_text;
};

// The value a combo box writes: the leading number of its text in plain decimal form.
QString ComboCode(const QString& comboText);

// The kind marker of line 2 ("***勘查新立申请***", ...); "" for a kind outside 1..7.
QString KindMarker(int kind);

// The section writers, one per form.
void WriteNewTabSection(SubmissionWriter& out, const FormModel& model);
void WriteChangTabSection(SubmissionWriter& out, const FormModel& model);  // also ChangTab1, ChangTab2
void WriteDrawAreaSection(SubmissionWriter& out, const FormModel& model);
void WriteCessTabSection(SubmissionWriter& out, const FormModel& model);
void WriteDelTabSection(SubmissionWriter& out, const FormModel& model);

// The whole submission text of `model` as the form of `kind`: the two header lines and the section.
QString BuildSubmissionText(const AppState& state, int kind, const FormModel& model,
                            QDomDocument* mirror = nullptr);
