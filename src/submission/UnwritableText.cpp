/*
 * Finds the first field of a submission text that holds characters GBK cannot encode, and reports
 * it. The text is split at CR LF, each field line starts a new label, and the lines below a field
 * line are counted with that field.
 */
#include "submission/UnwritableText.h"

#include "core/Codec.h"
#include "core/Prompter.h"

namespace {

// The characters of `text` GBK cannot encode, each once, appended to `out`.
void collectUnwritable(const QString& text, QString& out)
{
    // The whole text is tested first, so text that fits returns at once.
    if (core::gbkCanEncode(text))
        return;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is tested as one character; a high surrogate that ends the text is
        // tested alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!core::gbkCanEncode(character) && !out.contains(character))
            out += character;
        i += length;
    }
}

}  // namespace

UnwritableField FindUnwritableField(const QString& submissionText)
{
    UnwritableField field;
    QString label;
    for (const QString& line : submissionText.split(QStringLiteral("\r\n"))) {
        // A continuation line or a row of the area block belongs to the field line above it.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const bool fieldLine = !line.startsWith(QLatin1String("***")) && equals >= 0;
        if (fieldLine) {
            // Reaching the next field line ends the search, so a found field has also collected
            // its continuation lines and area rows.
            if (field.found())
                return field;
            label = line.left(equals);
        }
        QString characters = field.characters;
        collectUnwritable(fieldLine ? line.mid(equals + 1) : line, characters);
        // The field is updated only when this line added new characters.
        if (characters.size() > field.characters.size()) {
            field.label = label;
            field.characters = characters;
        }
    }
    return field;
}

QString unwritableFieldMessage(const UnwritableField& field)
{
    QStringList quoted;
    for (qsizetype i = 0; i < field.characters.size();) {
        const qsizetype length = field.characters.at(i).isHighSurrogate() ? 2 : 1;
        quoted << QStringLiteral("“") + field.characters.mid(i, length) + QStringLiteral("”");
        i += length;
    }
    return QStringLiteral("【") + field.label + QStringLiteral("】中的字符") + quoted.join(QStringLiteral("、"))
           + QStringLiteral("无法写入报盘文本文件,请修改后再保存,或保存为交换标准文件(XML)...");
}

bool CheckTextWritable(const QString& submissionText, core::Prompter& prompter)
{
    const UnwritableField field = FindUnwritableField(submissionText);
    if (!field.found())
        return true;
    prompter.message(unwritableFieldMessage(field), QStringLiteral("错误"), core::MsgIcon::Exclamation);
    return false;
}
