/*
 * Works out which application kind a submission file holds, then asks the user to confirm it. For
 * a text file the kind comes from its two header lines; for an exchange XML file it comes from the
 * APP_TYPE element. Both readers return 0 when the file is refused or the user answers No, and the
 * confirmed kind constant otherwise.
 */
#include "submission/KindDetection.h"

#include "core/LeadingNumber.h"
#include "core/Prompter.h"
#include "core/Rounding.h"
#include "shell/AppState.h"
#include "submission/ExchangeXml.h"
#include "submission/SubmissionTextFile.h"

#include <QFileInfo>

namespace {

void refuse(core::Prompter& prompter, const QString& text)
{
    prompter.message(text, QStringLiteral("错误"), core::MsgIcon::Critical);
}

void unreadable(core::Prompter& prompter, const QString& path)
{
    refuse(prompter, QStringLiteral("无法读取文件【") + path + QStringLiteral("】,打开失败..."));
}

}  // namespace

bool ConfirmFileKind(int kind, core::Prompter& prompter)
{
    const QString question = QStringLiteral("此文件为勘查【") + kindWord(kind) + QStringLiteral("】项目内容,确认吗?");
    return prompter.message(question, QStringLiteral("选择"), core::MsgIcon::Question, core::MsgButtons::YesNo)
           == core::MsgAnswer::Yes;
}

// A missing file returns 0 silently; an unreadable one returns 0 after a message. The markers in
// the second line are tested in a fixed order and each match overwrites kind, so a line holding
// two markers takes the later one, for example transfer over new grant.
int GetTextFileKind(const QString& path, core::Prompter& prompter)
{
    QStringList lines;
    switch (ReadSubmissionLines(path, lines)) {
    case TextFileRead::Missing: return 0;
    case TextFileRead::Unreadable: unreadable(prompter, path); return 0;
    case TextFileRead::Ok: break;
    }
    const QString line1 = lines.value(0);
    if (!line1.contains(SubmissionHeaderLine())) {
        refuse(prompter, QStringLiteral("该文件非勘查报盘文件..."));
        return 0;
    }
    const QString line2 = lines.value(1);
    int kind = 0;
    if (line2.contains(QStringLiteral("***勘查新立申请***")))
        kind = KindNew;
    if (line2.contains(QStringLiteral("***勘查变更申请***"))) {
        kind = KindChange;
        // A change file is refined by the first line whose key before '=' is 申请类型. A value
        // rounding to 3 makes it extension, 4 makes it retention, and anything else leaves it as
        // change. Half-even rounding sends 3.5 to 4 and 2.5 to 2.
        for (int i = 2; i < lines.size(); ++i) {
            const QString& line = lines[i];
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if ((eq < 0 ? line : line.left(eq)) != QStringLiteral("申请类型"))
                continue;
            const double type = core::roundHalfEven(core::leadingNumber(eq < 0 ? QString() : line.mid(eq + 1)));
            if (type == 3)
                kind = KindExtension;
            else if (type == 4)
                kind = KindRetention;
            break;
        }
    }
    if (line2.contains(QStringLiteral("***勘查注销申请***")))
        kind = KindCancel;
    if (line2.contains(QStringLiteral("***勘查地质调查***")))
        kind = KindGeoSurvey;
    if (line2.contains(QStringLiteral("***勘查转让申请***")))
        kind = KindTransfer;
    if (kind == 0) {
        refuse(prompter, QStringLiteral("该文件非系统认定报盘文件..."));
        return 0;
    }
    return ConfirmFileKind(kind, prompter) ? kind : 0;
}

int GetXmlFileKind(AppState& state, const QString& path, core::Prompter& prompter)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        return 0;
    QDomDocument doc;
    const XmlLoadResult loaded = LoadXmlFile(path, doc);
    // The loaded document replaces state.XmlDoc even when loading failed; in that case the stored
    // document is empty.
    state.XmlDoc = doc;
    switch (loaded) {
    case XmlLoadResult::Unreadable: unreadable(prompter, path); return 0;
    case XmlLoadResult::Entities:
        refuse(prompter, QStringLiteral("该文件含有实体声明或外部文档类型定义,为安全起见不予读入..."));
        return 0;
    default: break;  // a document that did not load is empty and refused below
    }
    static const char16_t* const types[] = {u"探矿权新立", u"探矿权变更", u"探矿权延续", u"探矿权保留",
                                            u"地质调查",   u"探矿权转让", u"探矿权注销"};
    const QString type = GetXmlElementText(state.XmlDoc, QStringLiteral("APP_TYPE"));
    int kind = 0;
    // Position k-1 of types names kind k. An empty or unknown APP_TYPE leaves kind at 0, which is
    // refused below.
    for (int k = 1; k <= KindCount; ++k)
        if (type == QString::fromUtf16(types[k - 1]))
            kind = k;
    if (kind == 0) {
        refuse(prompter, QStringLiteral("该文件非系统认定报盘文件..."));
        return 0;
    }
    return ConfirmFileKind(kind, prompter) ? kind : 0;
}
