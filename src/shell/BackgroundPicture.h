#pragma once
// The main window's background picture, chosen once by the screen's width in pixels.
#include <QSize>

// Index 0..4 of the pictures of 640x480, 800x600, 1024x768, 1365x1024 and 1680x1260 pixels:
// at most 700 -> 0, at most 1000 -> 1, at most 1200 -> 2, at most 1500 -> 3, wider -> 4.
int backgroundPictureIndex(int screenWidthPixels);
QSize backgroundPictureSize(int index);
