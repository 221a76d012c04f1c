#pragma once
// What the main window's commands (SAVE/SAVETXT/SAVEXML, TEST, OPEN) and the attachment store ask of
// the submission subsystem. The submission subsystem implements it; the program hands one instance
// to the main window. Every routine reports its outcome through its result and shows its own
// messages through the program's Prompter.
#include <QString>

class SubmissionService {
public:
    virtual ~SubmissionService() = default;

    // Quick input check of the form of `kind` (CheckCurrentInput). On the first fault it has shown its
    // one message and answers false; true when the form passes.
    virtual bool CheckCurrentInput(int kind) = 0;

    // The check before a text save: false, after a message naming the field, when the form of `kind`
    // holds characters the text file (GBK) cannot hold. The writer checks again.
    virtual bool CheckTextWritable(int /*kind*/) { return true; }

    // Writes the application of `kind` as a submission text file (GBK, CR LF) to `path`, atomically.
    // True when written; on failure it has shown its own message and the previous file is untouched.
    virtual bool SaveSubmissionFile(int kind, const QString& path) = 0;

    // Writes the application of `kind` as an exchange XML file (from the kind's template) to `path`,
    // atomically. Same result and failure rules as SaveSubmissionFile.
    virtual bool SaveExchangeXml(int kind, const QString& path) = 0;

    // Full check of the form of `kind` (WriteErrorReport): the error list text, "" when there is no
    // fault. When the list is not empty it has been written to errorListPath().
    virtual QString WriteErrorReport(int kind) = 0;

    // The error list file: program folder + "/错误信息.txt".
    virtual QString errorListPath() const = 0;

    // Kind 1..7 of a submission text file / an exchange XML file after the user confirmed it, or 0
    // (refused, unreadable or not confirmed). GetXmlFileKind leaves the loaded document in
    // AppState::XmlDoc for the form's loader.
    virtual int GetTextFileKind(const QString& path) = 0;
    virtual int GetXmlFileKind(const QString& path) = 0;
};
