#include "submission/SaveSubmissionFile.h"

#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "core/Prompter.h"
#include "shell/AppState.h"
#include "submission/ExchangeXml.h"
#include "submission/SubmissionWriter.h"
#include "submission/UnwritableText.h"

#include <QDir>

namespace {

// The failure message; a reason the system gave follows on the next line, with the file it concerns.
bool fail(core::Prompter& prompter, const QString& path = QString(), const QString& reason = QString())
{
    QString text = QStringLiteral("无法打开文件,保存文件失败...");
    if (!reason.isEmpty())
        text += QStringLiteral("\n%1: %2").arg(QDir::toNativeSeparators(path), reason);
    prompter.message(text, QStringLiteral("错误"), core::MsgIcon::Exclamation);
    return false;
}

// Writes the file; a file that is in place but whose folder could not be synced is saved, with a
// warning that it may not survive a power cut.
bool write(const QString& path, const QByteArray& bytes, core::Prompter& prompter)
{
    QString reason;
    QString notDurable;
    if (!core::writeFileAtomically(path, bytes, &reason, &notDurable))
        return fail(prompter, path, reason);
    if (!notDurable.isEmpty())
        prompter.message(QStringLiteral("文件【%1】已写入,但未能确认写入磁盘:\n%2")
                             .arg(QDir::toNativeSeparators(path), notDurable),
                         QStringLiteral("警告"), core::MsgIcon::Exclamation);
    return true;
}

}  // namespace

bool IsXmlSubmissionPath(const QString& path) { return path.right(4).compare(QLatin1String(".xml"), Qt::CaseInsensitive) == 0; }

bool SaveSubmissionFile(AppState& state, const FormModel& model, const QString& path, core::Prompter& prompter)
{
    return SaveSubmission(state, state.CurrentKind, model, path, SubmissionFormat::ByExtension, prompter);
}

bool SaveSubmission(AppState& state, int kind, const FormModel& model, const QString& path, SubmissionFormat format,
                    core::Prompter& prompter)
{
    if (kind < 1 || kind > KindCount || path.isEmpty())
        return fail(prompter);

    state.XmlMirror = format == SubmissionFormat::Exchange
                      || (format == SubmissionFormat::ByExtension && IsXmlSubmissionPath(path));
    if (!state.XmlMirror) {
        // The whole text is built first and then replaces the target in one step.
        const QString text = BuildSubmissionText(state, kind, model);
        if (!CheckTextWritable(text, prompter))
            return false;
        return write(path, core::toGbk(text), prompter);
    }

    QDomDocument doc;
    if (LoadXmlFile(ExchangeTemplatePath(state, kind), doc) != XmlLoadResult::Ok)
        return fail(prompter);
    state.XmlDoc = doc;
    // The text is built as for a text save; the mirror fills the document on the way. The text
    // itself is not kept: the exchange file is the only file written.
    BuildSubmissionText(state, kind, model, &state.XmlDoc);
    bool encoded = false;
    const QByteArray bytes = SerializeXmlDocument(state.XmlDoc, &encoded);
    if (!encoded)
        return fail(prompter);
    return write(path, bytes, prompter);
}
