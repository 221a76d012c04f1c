#pragma once
// A font's vertical metrics read from its own font file (the head and hhea tables), not from the
// program's measuring code.
#include <QString>

namespace fontfile {

// The ascender plus the descender of the hhea table over the units per em of the head table: the
// height of one line in em (1.046875 for AR PL UMing CN). 0 when the family is not installed or its
// tables cannot be read.
double lineHeight(const QString& family);

}  // namespace fontfile
