#pragma once
// Saving the application of the current kind as a submission text file or, for a path ending in
// ".xml" (any case), as an exchange XML file filled from the kind's template.
#include <QString>

struct AppState;
class FormModel;
namespace core {
class Prompter;
}

// Writes `model` (the form of state.CurrentKind) to `path`. True when the file was written. On
// failure shows "无法打开文件,保存文件失败..." (when the write itself failed, with the file and the
// system's reason on the next line) and returns false; the previous file stays intact. A text
// save first checks that GBK can hold every character and stops with a message naming the field.
// An XML save leaves the saved document in state.XmlDoc.
bool SaveSubmissionFile(AppState& state, const FormModel& model, const QString& path, core::Prompter& prompter);

enum class SubmissionFormat {
    ByExtension,  // ".xml" (any case) gives the exchange file, every other path the text file
    Text,
    Exchange,
};

// The save for an explicit kind and format (the save commands pick the format by the command).
bool SaveSubmission(AppState& state, int kind, const FormModel& model, const QString& path, SubmissionFormat format,
                    core::Prompter& prompter);

// True for a path whose last four characters are ".xml" in any case.
bool IsXmlSubmissionPath(const QString& path);
