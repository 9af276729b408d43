#pragma once
// Marks a host program draws over its controls: their numbers and a padlock.

#include <QPainter>

#include "platform/TColor.h"

// The number in Tahoma 8 on white, its right edge 2 pixels left of x + width
// and its bottom 2 pixels above y + height.
void DrawNumberRight(QPainter &canvas, int x, int y, int width, int height, int number, TColor color, bool bold);
// The same, never bold, with its left edge at x + 2.
void DrawNumberLeft(QPainter &canvas, int x, int y, int width, int height, int number, TColor color);
// A padlock 10 pixels wide and 15 high around the centre of a width x height area.
void DrawLockMark(QPainter &canvas, int width, int height);
