#pragma once
// The one call the generated design tables are made of: a control row appended to a design.
#include "forms/FormDesign.h"

namespace forms {

void add(FormDesign& d, const QString& array, int index, int page, ControlKind kind, int left, int top, int width,
         int height, const QString& caption, const QString& label, const QString& tag, const QString& font,
         double size, Align align, unsigned flags, int dict, int maxLength, int backColor, const QString& container,
         int foreColor = -1);

}  // namespace forms
