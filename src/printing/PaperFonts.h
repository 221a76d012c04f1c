#pragma once
// The fonts of the printed pages. The forms name Windows fonts; on paper 宋体 and 黑体 are printed
// with AR PL UMing CN, whose line height (1.05 em) is close to the originals', since the renderer
// fits and spaces text by measured heights (Noto's CJK fonts measure 1.44 em and would shrink every
// fitted text). AR PL UMing also keeps the text of a PDF readable: the Noto CJK fonts share glyphs
// between radicals and ideographs, and Qt's PDF writer then names such a glyph by the radical.
// The other names follow the program's font substitutions.
//
// The prime signs ′ and ″ (minutes and seconds of arc) are the exception: AR PL UMing draws them as
// acute accents, so on paper they are printed in Noto Serif CJK SC, whose glyphs are upright primes,
// at the size and weight of the text around them. A line keeps the height of its own font.
#include <QFont>
#include <QList>
#include <QString>

QFont paperFont(const QString& name, double points, bool bold);

bool isPrimeSign(QChar c);
// The face the prime signs of a text in `textFont` are printed in.
QFont primeSignFont(const QFont& textFont);

// A piece of a text printed in one face: prime signs or other characters.
struct PaperRun {
    QString text;
    bool primeSigns = false;
};
// The text cut where it changes between prime signs and other characters, in order; one run when it
// holds no prime sign.
QList<PaperRun> paperRuns(const QString& text);
