// Button pictures drawn by code at whatever size and pixel ratio the screen asks for,
// so that they stay sharp at 150 % and 200 % instead of being a 28-pixel bitmap
// blown up.
#pragma once

#include <functional>

#include <QIcon>

class QPainter;

// draw paints the picture on a square of designSize x designSize logical pixels; it is
// scaled to the size asked for, and greyed by the style when the button is disabled.
QIcon DrawnIcon(std::function<void(QPainter&)> draw, int designSize = 28);
