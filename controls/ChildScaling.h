#pragma once
// How the auto-scaling panel moves and stretches a child along one axis.

// a * b / c with a 64-bit product, rounded to the nearest integer with halves
// away from zero, limited to the int range; c must not be 0.
int MulDivRound(int a, int b, int c);

struct TAxisPlacement {
    int Pos = 0;
    int Size = 0;
};

// The child's position and size on one axis for the panel's current extent,
// from the child's recorded position and size at the recorded (design)
// extent. Without autoPos nothing changes; with autoSize too, both scale;
// otherwise the child keeps its size and its centre moves with the scale.
// A design extent of 0 or less has no scale, and nothing changes.
TAxisPlacement ScaleChildAxis(bool autoPos, bool autoSize, TAxisPlacement recorded, TAxisPlacement current, int extent,
                              int designExtent);
