#pragma once
// The room window's reception view: the "Reception" check box in the row of
// Coverage, right of the coverage figure, tints the floor by the margin a
// receiver has there on its weakest carrier (four classes, under the grid,
// the outlines and the markers) and shows a small legend with the received
// figure in the plot's top right corner, above the room. Hovering the floor
// tells each carrier's margin at the pointer and the radiators that give the
// most light there. Its context menu opens the reception settings. Unchecked,
// the plot is as without this view. The choice is remembered between runs.

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

#include "footprint/PlotFrame.h"
#include "room/ReceptionLayer.h"

class QCheckBox;
class QImage;
class RoomModel;
class CablingDialog;
class DelayFigureCache;
struct RoomChange;

// The legend: the figure, then a swatch and its words for each class.
class ReceptionLegend : public QWidget
{
    Q_OBJECT
public:
    explicit ReceptionLegend(QWidget *parent);
    void SetFigure(const QString &figure);
    const QString &Figure() const { return FFigure; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString FFigure;
};

class ReceptionView : public QObject
{
    Q_OBJECT
public:
    static const char *const SettingKey;

    // plot is the paint box the map is drawn on; repaint asks it for a paint.
    ReceptionView(QWidget *window, RoomModel &model, QWidget *plot, std::function<void()> repaint);

    bool Shown() const;
    ReceptionLayer &Layer() { return FLayer; }

    // Part of every paint of the plot, after the coverage tint and before the
    // delay hatch: the map, the legend's place and figure.
    void Paint(QImage &image, const PlotFrame &frame, bool seeThrough = false);

    QCheckBox *CheckBox_Reception;
    ReceptionLegend *Legend;

    void CheckBox_ReceptionClick(bool checked);
    // The carriers' frequencies and the ambient factor, in a dialog over
    // parent (the window when none).
    void OpenSettings(QWidget *parent = nullptr);
    // The tooltip at a pixel of the plot; empty off the floor.
    QString TipAtPixel(QPoint pixel);

    // Gives the Cabling dialog its reception row: the received figure of the
    // settings in use, "Best for reception" and "Reception...".
    void AttachTo(CablingDialog &dialog, DelayFigureCache &cache);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RoomChanged(const RoomChange &change);
    void PlaceLegend();

    QWidget *FWindow;
    RoomModel &FModel;
    QWidget *FPlot;
    std::function<void()> FRepaint;
    ReceptionLayer FLayer;
    PlotFrame FFrame; // of the last paint
};
