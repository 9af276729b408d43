#pragma once
// The seats by margin, weakest first: label, X, Y, margin, weakest carrier,
// strongest radiator, received. A view asks only for the rows it shows, so a
// venue of 20,000 seats makes no 20,000 widgets. A click on a row selects
// the seat on the plot.

#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "reception/SeatVerdict.h"
#include "reception/Venue.h"

class SeatListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The seats and their verdicts (none: the verdicts could not be had; rows by the venue's order).
    void Show(const Venue &venue, const std::optional<std::vector<SeatVerdict>> &verdicts);
    // The venue's index of the seat in a row, -1 outside.
    int SeatOfRow(int row) const;
    int RowOfSeat(int seat) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<VenueSeat> FSeats;
    std::vector<SeatVerdict> FVerdicts; // empty: none known
    std::vector<int> FOrder;            // row -> seat
};
