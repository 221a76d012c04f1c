/*
 * Turns the margins a printer states for upright paper into those of a landscape page, by the
 * quarter turn the printer names.
 */
#include "printing/LandscapeMargins.h"

QMarginsF landscapeMargins(const QMarginsF& portrait, LandscapeTurn turn)
{
    if (turn == LandscapeTurn::Plus90)
        return {portrait.bottom(), portrait.left(), portrait.top(), portrait.right()};
    return {portrait.top(), portrait.right(), portrait.bottom(), portrait.left()};
}
