#pragma once
// How much longer the light path from radiator a is than that from radiator
// b, along one column of the floor: |p - a| - |p - b| for p = (x, y). With
// A and B the distances of a and b from the column's line, the difference
// turns at most once, where (y - a.Y) / A = (y - b.Y) / B.

#include <cmath>
#include <limits>

#include "cabling/DelayRoom.h"

class ColumnPaths
{
public:
    // One radiator seen from the column's line.
    struct Foot {
        double Y;  // where along the column it is nearest
        double D2; // its distance from the line, squared
        double D;
    };

    static Foot FootOf(const DelayRadiator &r, double x)
    {
        const double dx = x - r.X;
        const double d2 = dx * dx + r.Height * r.Height;
        return {r.Y, d2, std::sqrt(d2)};
    }

    ColumnPaths(const Foot &a, const Foot &b) : FAY(a.Y), FBY(b.Y), FA2(a.D2), FB2(b.D2)
    {
        FTurn = a.D != b.D ? (a.Y * b.D - b.Y * a.D) / (b.D - a.D) : std::numeric_limits<double>::quiet_NaN();
    }

    ColumnPaths(const DelayRadiator &a, const DelayRadiator &b, double x) : ColumnPaths(FootOf(a, x), FootOf(b, x)) {}

    double operator()(double y) const
    {
        const double ay = y - FAY, by = y - FBY;
        return std::sqrt(ay * ay + FA2) - std::sqrt(by * by + FB2);
    }

    // The Y where the difference turns; NaN where it does not.
    double Turn() const { return FTurn; }

    // Its largest value over ylo..yhi: at an end or at the turn.
    double MaxOver(double ylo, double yhi) const
    {
        double best = std::max((*this)(ylo), (*this)(yhi));
        if (FTurn > ylo && FTurn < yhi)
            best = std::max(best, (*this)(FTurn));
        return best;
    }

private:
    double FAY, FBY, FA2, FB2, FTurn;
};
