#include "reception/ReceptionShares.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "footprint/PaintCrew.h"

namespace {

struct Counts {
    std::vector<double> Carrier; // points received per carrier
    double All = 0;
    double Points = 0;
};

// The points of a grid of nx x ny cells over the floor whose centres were
// not centres of the grid three times coarser (all of them when `fresh`).
Counts CountGrid(const ReceptionField &field, long nx, long ny, bool fresh, unsigned threads)
{
    const ReceptionRoom &room = field.Room();
    const std::size_t carriers = field.Carriers();
    const double hx = room.Length / double(nx), hy = room.Width / double(ny);
    const unsigned parts = std::clamp(threads ? threads : PaintCrew::Size(), 1u, unsigned(std::min(ny, 64L)));
    std::vector<Counts> counts(parts, Counts{std::vector<double>(carriers, 0.0), 0, 0});
    PaintCrew::Run(parts, [&](unsigned part) {
        Counts &mine = counts[part];
        std::uint8_t received[MaxCarriers];
        for (long j = long(part); j < ny; j += long(parts)) {
            const double y = (double(j) + 0.5) * hy;
            const bool oldRow = !fresh && j % 3 == 1;
            for (long i = 0; i < nx; ++i) {
                if (oldRow && i % 3 == 1)
                    continue;
                const double x = (double(i) + 0.5) * hx;
                const MarginClass c = field.ClassAt(x, y, received);
                mine.Points += 1;
                if (c != MarginClass::NotReceived)
                    mine.All += 1;
                for (std::size_t k = 0; k < carriers; ++k)
                    mine.Carrier[k] += received[k];
            }
        }
    });
    Counts sum{std::vector<double>(carriers, 0.0), 0, 0};
    for (const Counts &c : counts) {
        sum.All += c.All;
        sum.Points += c.Points;
        for (std::size_t k = 0; k < carriers; ++k)
            sum.Carrier[k] += c.Carrier[k];
    }
    return sum;
}

// Two successive grids agree this well before the figure counts; the
// figure is then well within 0.1 points of the area.
constexpr double Agreement = 0.05;
constexpr double StartPoints = 2000;
constexpr double MostPoints = 2.5e7;

} // namespace

ReceptionShares ComputeReceptionShares(const ReceptionField &field, unsigned threads)
{
    const ReceptionRoom &room = field.Room();
    ReceptionShares shares;
    shares.CarrierPercent.assign(field.Carriers(), 0.0);
    if (!(room.Length > 0) || !(room.Width > 0) || !std::isfinite(room.Length * room.Width))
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
    Counts total = CountGrid(field, nx, ny, true, threads);
    std::vector<double> previous;
    const auto percents = [&] {
        std::vector<double> p;
        p.push_back(100 * total.All / total.Points);
        for (const double c : total.Carrier)
            p.push_back(100 * c / total.Points);
        return p;
    };
    std::vector<double> current = percents();
    for (int level = 1;; ++level) {
        const double next = double(nx) * double(ny) * 9;
        if (next > MostPoints && level > 1)
            break;
        nx *= 3;
        ny *= 3;
        const Counts fresh = CountGrid(field, nx, ny, false, threads);
        total.All += fresh.All;
        total.Points += fresh.Points;
        for (std::size_t k = 0; k < total.Carrier.size(); ++k)
            total.Carrier[k] += fresh.Carrier[k];
        previous = std::move(current);
        current = percents();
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
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed, 2);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("nan");
}

std::string ReceivedText(const ReceptionShares &shares)
{
    const std::size_t n = shares.CarrierPercent.size();
    return "Received: " + PercentText(shares.AllPercent) + " % on " +
           (n == 1 ? std::string("1 carrier") : "all " + std::to_string(n) + " carriers");
}
