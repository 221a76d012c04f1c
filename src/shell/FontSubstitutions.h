#pragma once
// The forms name the Windows fonts 宋体, 黑体, 仿宋_GB2312 and 楷体_GB2312. They are mapped to the CJK
// fonts installed with the program's packages (Noto CJK, AR PL UMing, AR PL KaitiM GB), so text
// keeps its style where those fonts are missing.
#include <QString>
#include <QStringList>

// The substitutes of one Windows font name, best first; empty for other names.
QStringList fontSubstitutesFor(const QString& windowsFamily);

// Registers the substitutions with QFont. Call once after the application object exists.
void RegisterFontSubstitutions();
