#pragma once
// The fonts of the printed pages. The forms name Windows fonts; on paper 宋体 and 黑体 are printed
// with AR PL UMing CN, whose line height (1.05 em) is close to the originals', since the renderer
// fits and spaces text by measured heights (Noto's CJK fonts measure 1.44 em and would shrink every
// fitted text). AR PL UMing also keeps the text of a PDF readable: the Noto CJK fonts share glyphs
// between radicals and ideographs, and Qt's PDF writer then names such a glyph by the radical.
// The other names follow the program's font substitutions.
#include <QFont>
#include <QString>

QFont paperFont(const QString& name, double points, bool bold);
