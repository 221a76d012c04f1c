#pragma once
// The language and the look of Qt's own parts of the program: Qt's Chinese translations, so its
// dialogs, buttons and context menus speak Chinese; the UI font Noto Sans CJK SC for toolbar, tabs,
// menus, message boxes, trees and help (the form pages keep their design fonts, set per control);
// disabled text in a grey that stays readable on white.
#include <QColor>
#include <QString>

class QCoreApplication;

// The family of the UI font.
QString uiFontFamily();
// The colour of disabled text: the platform's grey text, at least 4.5:1 against white.
QColor disabledTextColor();

// Makes Chinese (China) the default locale and loads qtbase_zh_CN.qm from Qt's translation folder
// into the application; false when the translation is missing.
bool InstallQtTranslations(QCoreApplication& app);
// Sets the UI font and the disabled text colour on the application. Call before any window exists.
void ApplyApplicationLook();
