/*
 * Picks the background picture's index from the screen width, then that picture's pixel size.
 */
#include "shell/BackgroundPicture.h"

int backgroundPictureIndex(int screenWidthPixels)
{
    // For example, a width of 1280 passes the 700, 1000 and 1200 tests and gets index 3.
    if (screenWidthPixels <= 700)
        return 0;
    if (screenWidthPixels <= 1000)
        return 1;
    if (screenWidthPixels <= 1200)
        return 2;
    if (screenWidthPixels <= 1500)
        return 3;
    return 4;
}

QSize backgroundPictureSize(int index)
{
    static const QSize sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1365, 1024}, {1680, 1260}};
    // An index outside 0..4 gets the smallest size.
    if (index < 0 || index > 4)
        return sizes[0];
    return sizes[index];
}
