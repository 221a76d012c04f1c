#pragma once
// The filter a file dialog works with. A request's filter is Qt filter text, entries apart by ";;".
// Each entry shows its label exactly as written and lets through the patterns in its last group:
// "报盘文本文件(*.txt)" shows "报盘文本文件(*.txt)" and lets "*.txt" through. An entry whose label
// names other patterns than it lets through writes its own group after the label:
// "所有文件(*.*) (*)" shows "所有文件(*.*)" and lets every name through.
// The dialog matches the patterns in any letter case, as the common dialogs of a case-blind file
// system do: "*.txt" lists "X.TXT" too.
#include <QString>

namespace core {

// The filter to give a dialog that shows labels alone (Qt's HideNameFilterDetails): every entry as
// "label (patterns)", each pattern followed by its case-blind form ("*.txt *.[tT][xX][tT]"). The
// pattern as written stays first: a save dialog takes the extension of a filter from it.
QString caseBlindFilter(const QString& filter);

}  // namespace core
