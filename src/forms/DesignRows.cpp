/*
 * Appends one control row to a design, copying each argument into the matching ControlDesign
 * field; the parameter order is the column order the generated tables pass.
 */
#include "forms/DesignRows.h"

namespace forms {

void add(FormDesign& d, const QString& array, int index, int page, ControlKind kind, int left, int top, int width,
         int height, const QString& caption, const QString& label, const QString& tag, const QString& font,
         double size, Align align, unsigned flags, int dict, int maxLength, int backColor, const QString& container,
         int foreColor)
{
    ControlDesign c;
    c.array = array;
    c.index = index;
    c.page = page;
    c.kind = kind;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.caption = caption;
    c.label = label;
    c.tag = tag;
    c.fontName = font;
    c.fontSize = size;
    c.align = align;
    c.flags = flags;
    c.dictCategory = dict;
    c.maxLength = maxLength;
    c.backColor = backColor;
    c.container = container;
    c.foreColor = foreColor;
    // Rows are appended in call order, so a control's position in controls follows its row's
    // position in the table.
    d.controls.append(c);
}

}  // namespace forms
