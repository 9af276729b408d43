/*
 * Feeds a table view the seats of a venue, ordered by margin when verdicts are known. Show()
 * copies seats and verdicts and builds FOrder, the mapping from row to seat; data() goes through
 * it for each cell, so sorting moves no seat or verdict. FSeats and FVerdicts share the venue's
 * index, and SeatOfRow() and RowOfSeat() translate between that index and the rows.
 */
#include "room/SeatList.h"

#include <QColor>
#include <numeric>

#include "room/VenueLayer.h"

void SeatListModel::Show(const Venue &venue, const std::optional<std::vector<SeatVerdict>> &verdicts)
{
    beginResetModel();
    FSeats = venue.Seats;
    // Verdicts of another count than the seats cannot be matched by index, so they are dropped and
    // treated as unknown.
    FVerdicts = verdicts && verdicts->size() == FSeats.size() ? *verdicts : std::vector<SeatVerdict>{};
    if (!FVerdicts.empty()) {
        FOrder = SeatsByMargin(FVerdicts);
    } else {
        FOrder.resize(FSeats.size());
        // Venue order: row 0 is seat 0, row 1 is seat 1, and so on.
        std::iota(FOrder.begin(), FOrder.end(), 0);
    }
    endResetModel();
}

int SeatListModel::SeatOfRow(int row) const
{
    return row >= 0 && std::size_t(row) < FOrder.size() ? FOrder[std::size_t(row)] : -1;
}

// Searches FOrder from the top, so the cost grows with the number of seats; -1 when the seat is
// not listed.
int SeatListModel::RowOfSeat(int seat) const
{
    for (std::size_t row = 0; row < FOrder.size(); ++row)
        if (FOrder[row] == seat)
            return int(row);
    return -1;
}

int SeatListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FOrder.size());
}

int SeatListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 7;
}

QVariant SeatListModel::data(const QModelIndex &index, int role) const
{
    const int seat = SeatOfRow(index.row());
    if (seat < 0)
        return {};
    const VenueSeat &s = FSeats[std::size_t(seat)];
    // Null while no verdicts are known; columns 3 to 6 then stay blank, whereas a judged seat that
    // no radiator reaches reads "none".
    const SeatVerdict *v = FVerdicts.empty() ? nullptr : &FVerdicts[std::size_t(seat)];
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 || index.column() == 6 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                          : int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && index.column() == 6 && v)
        return v->Received ? SeatReceivedColour() : SeatFailedColour();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return QString::fromStdString(s.Label);
    case 1:
        return QString::number(s.X, 'f', 2);
    case 2:
        return QString::number(s.Y, 'f', 2);
    case 3:
        return !v ? QString() : v->Reached() ? MarginText(v->Margin) : QStringLiteral("none");
    case 4:
        return v && v->Reached() ? QString::number(v->WeakestCarrier) : QString();
    case 5:
        return v && v->Reached() ? QString::number(v->StrongestRadiator) : QString();
    case 6:
        return !v ? QString() : v->Received ? QStringLiteral("yes") : QStringLiteral("no");
    default:
        return {};
    }
}

QVariant SeatListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const Heads[] = {"Seat",     "X (m)",   "Y (m)", "Margin (dB)", "Weakest carrier",
                                        "Radiator", "Received"};
    // The bound 7 must match both Heads and columnCount().
    return section >= 0 && section < 7 ? QString::fromLatin1(Heads[section]) : QVariant();
}
