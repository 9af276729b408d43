#pragma once
// The footprint of one radiator on the receiver plane, as the delay
// computations see it: an ellipse in column form. For a column at plot X, with
// dx = X - PosX, the footprint covers the Y between
//   PosY + (-QB - sqrt(D)) / QA  and  PosY + (-QB + sqrt(D)) / QA,
// QB = QB0 + QB1 dx and D = D0 + D1 dx + D2 dx² (D2 < 0), for X in
// XStart..XEnd. The footprint library fills it from its own coverage geometry
// (footprint/FootprintEllipse.h), so that both agree on every point.

#include <cmath>
#include <optional>

struct FloorFootprint {
    double PosX = 0, PosY = 0; // the point straight below the radiator
    double InvQA = 1;          // 1 / QA
    double QB0 = 0, QB1 = 0;
    double D0 = 0, D1 = 0, D2 = -1;
    double XStart = 0, XEnd = 0; // plot X where D >= 0
};

struct FloorSpan {
    double Lo;
    double Hi;
};

// The covered Y of the column at x; none outside XStart..XEnd.
inline std::optional<FloorSpan> ColumnSpan(const FloorFootprint &f, double x)
{
    if (!(x >= f.XStart && x <= f.XEnd))
        return std::nullopt;
    const double dx = x - f.PosX;
    const double D = f.D0 + dx * (f.D1 + dx * f.D2);
    const double r = D > 0 ? std::sqrt(D) : 0.0;
    const double QB = f.QB0 + f.QB1 * dx;
    return FloorSpan{f.PosY + (-QB - r) * f.InvQA, f.PosY + (-QB + r) * f.InvQA};
}

inline bool Covers(const FloorFootprint &f, double x, double y)
{
    const auto span = ColumnSpan(f, x);
    return span && y >= span->Lo && y <= span->Hi;
}
