#pragma once
// Characters the submission text file cannot hold. The text file is GBK; a character outside it would
// be written as "?" and come back changed, so a text save looks for such characters first and stops,
// naming the field. The exchange XML file keeps them as character references and is not checked.
#include <QString>

namespace core {
class Prompter;
}

struct UnwritableField {
    QString label;       // the field's label (the key of its line), "" when every character fits
    QString characters;  // the characters that do not fit, each once, in the order they appear
    bool found() const { return !characters.isEmpty(); }
};

// The first field of a submission text (label lines, continuation lines "***", the area block) that
// holds characters GBK cannot encode.
UnwritableField FindUnwritableField(const QString& submissionText);

// "【label】中的字符“…”无法写入报盘文本文件..." with the advice to change them or save as XML.
QString unwritableFieldMessage(const UnwritableField& field);

// The check before a text save: false, after the message (caption "错误"), when a field holds such
// characters.
bool CheckTextWritable(const QString& submissionText, core::Prompter& prompter);
