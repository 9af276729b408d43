#include "reception/ReceptionShares.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "footprint/PaintCrew.h"
#include "reception/VenueShares.h"

namespace {

// A point's verdict: bit k set where carrier k is received.
using Verdict = std::uint8_t;

class Grid
{
public:
    Grid(const ReceptionField &field, unsigned threads) : FField(field), FThreads(threads)
    {
        FFull = Verdict((1u << field.Carriers()) - 1);
    }

    // Every centre of an nx x ny grid over the floor.
    void Start(long nx, long ny)
    {
        FNx = nx;
        FNy = ny;
        FCells.assign(std::size_t(nx * ny), 0);
        Rows(ny, [&](long j, std::vector<Verdict> &) {
            for (long i = 0; i < nx; ++i)
                FCells[std::size_t(j * nx + i)] = At(i, j, nx, ny);
        });
    }

    // Three times finer: a cell whose verdict all eight neighbours share
    // hands it to its nine parts; the others' parts are measured (the middle
    // one is the cell's own centre).
    void Refine()
    {
        const long nx = FNx * 3, ny = FNy * 3;
        std::vector<Verdict> fine(std::size_t(nx * ny));
        Rows(FNy, [&](long j, std::vector<Verdict> &) {
            for (long i = 0; i < FNx; ++i) {
                const Verdict v = FCells[std::size_t(j * FNx + i)];
                bool mixed = false;
                for (long dj = -1; dj <= 1 && !mixed; ++dj)
                    for (long di = -1; di <= 1; ++di) {
                        const long ni = i + di, nj = j + dj;
                        if (ni >= 0 && ni < FNx && nj >= 0 && nj < FNy && FCells[std::size_t(nj * FNx + ni)] != v) {
                            mixed = true;
                            break;
                        }
                    }
                for (long sj = 0; sj < 3; ++sj)
                    for (long si = 0; si < 3; ++si) {
                        const long fi = i * 3 + si, fj = j * 3 + sj;
                        fine[std::size_t(fj * nx + fi)] = !mixed || (si == 1 && sj == 1) ? v : At(fi, fj, nx, ny);
                    }
            }
        });
        FCells = std::move(fine);
        FNx = nx;
        FNy = ny;
    }

    // All carriers first, then each carrier, in percent of the cells.
    std::vector<double> Percents() const
    {
        const std::size_t carriers = FField.Carriers();
        std::vector<long> count(carriers + 1, 0);
        for (const Verdict v : FCells) {
            count[0] += v == FFull;
            for (std::size_t k = 0; k < carriers; ++k)
                count[k + 1] += (v >> k) & 1;
        }
        std::vector<double> p;
        for (const long c : count)
            p.push_back(100.0 * double(c) / double(FCells.size()));
        return p;
    }

    double Cells() const { return double(FNx) * double(FNy); }

private:
    Verdict At(long i, long j, long nx, long ny) const
    {
        const ReceptionRoom &room = FField.Room();
        std::uint8_t received[MaxCarriers];
        FField.ClassAt((double(i) + 0.5) * room.Length / double(nx), (double(j) + 0.5) * room.Width / double(ny),
                       received);
        Verdict v = 0;
        for (std::size_t k = 0; k < FField.Carriers(); ++k)
            v |= Verdict(received[k] << k);
        return v;
    }

    template <class Row>
    void Rows(long rows, const Row &row)
    {
        const unsigned parts = std::clamp(FThreads ? FThreads : PaintCrew::Size(), 1u, unsigned(std::min(rows, 64L)));
        PaintCrew::Run(parts, [&](unsigned part) {
            std::vector<Verdict> scratch;
            for (long j = long(part); j < rows; j += long(parts))
                row(j, scratch);
        });
    }

    const ReceptionField &FField;
    unsigned FThreads;
    Verdict FFull = 0;
    long FNx = 0, FNy = 0;
    std::vector<Verdict> FCells;
};

// Two successive grids agree this well before the finer one counts. The
// count's error falls at least as the cell's side to the power 1.5 (on the
// benchmark rooms about ten times for each step), so the finer grid lies
// within 0.06 points of the exact share.
constexpr double Agreement = 0.25;
constexpr double StartPoints = 3000;
constexpr double MostPoints = 2.5e7;

} // namespace

ReceptionShares ComputeReceptionShares(const ReceptionField &field, unsigned threads)
{
    const ReceptionRoom &room = field.Room();
    ReceptionShares shares;
    shares.CarrierPercent.assign(field.Carriers(), 0.0);
    if (room.Floor.size() >= 3) {
        const PolygonShares floor = ComputePolygonShares(field, {room.Floor}, threads);
        shares.CarrierPercent = floor.CarrierPercent;
        shares.AllPercent = floor.AllPercent;
        shares.FloorArea = floor.Area;
        return shares;
    }
    if (!(room.Length > 0) || !(room.Width > 0) || !std::isfinite(room.Length * room.Width) || field.Carriers() == 0)
        return shares;
    shares.FloorArea = room.Length * room.Width;
    // Cells about square, StartPoints of them at first.
    const double side = std::sqrt(shares.FloorArea / StartPoints);
    long nx = std::max(1L, long(std::ceil(room.Length / side)));
    long ny = std::max(1L, long(std::ceil(room.Width / side)));
    if (double(nx) * double(ny) > StartPoints * 4) {
        // A room far longer than wide: keep the count, let the cells stretch.
        nx = std::min(nx, long(StartPoints));
        ny = std::min(ny, long(StartPoints));
    }
    Grid grid(field, threads);
    grid.Start(nx, ny);
    std::vector<double> current = grid.Percents();
    for (int level = 1; grid.Cells() * 9 <= MostPoints; ++level) {
        grid.Refine();
        const std::vector<double> previous = std::move(current);
        current = grid.Percents();
        bool agree = level >= 2;
        for (std::size_t m = 0; m < current.size(); ++m)
            agree = agree && std::abs(current[m] - previous[m]) <= Agreement;
        if (agree)
            break;
    }
    shares.AllPercent = current[0];
    for (std::size_t k = 0; k < shares.CarrierPercent.size(); ++k)
        shares.CarrierPercent[k] = current[k + 1];
    return shares;
}

std::string PercentText(double percent)
{
    // to_chars writes '.' whatever the locale.
    char text[330]; // the largest double has 309 digits before the point
    const auto end = std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed, 2);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("nan");
}

std::string ReceivedText(const ReceptionShares &shares)
{
    const std::size_t n = shares.CarrierPercent.size();
    return "Received: " + PercentText(shares.AllPercent) + " % on " +
           (n == 1 ? std::string("1 carrier") : "all " + std::to_string(n) + " carriers");
}
