#pragma once
// Telling the kind of an opened submission file and letting the user confirm it.
#include <QString>

struct AppState;
namespace core {
class Prompter;
}

// The kind 1..7 of a submission text file after the user confirmed it, or 0 (missing file, refused
// file, No).
int GetTextFileKind(const QString& path, core::Prompter& prompter);

// Loads the file into a new state.XmlDoc (which keeps it for the form's loader) and returns the
// confirmed kind 1..7 of its APP_TYPE element, or 0. Documents with entity declarations or an
// external DTD are refused and never resolved.
int GetXmlFileKind(AppState& state, const QString& path, core::Prompter& prompter);

// The confirmation question "此文件为勘查【<kind word>】项目内容,确认吗?"; true on Yes.
bool ConfirmFileKind(int kind, core::Prompter& prompter);
