#pragma once
// "Suggest..." in the room window: the button beside "Venue..." over the
// plot's top left corner (no control of the window moves), the dialog it
// opens, and the dialog's layout previewed on the plot while it shows one.
// Without a preview the plot is painted exactly as before.

#include <QObject>
#include <functional>

#include "footprint/PlotFrame.h"

class QImage;
class QPushButton;
class QWidget;
class RoomModel;
class SuggestDialog;

class SuggestView : public QObject
{
    Q_OBJECT
public:
    // The button is a child of the panel, `left` pixels from its left edge.
    SuggestView(QWidget *window, QWidget *panel, int left, RoomModel &model, std::function<void()> repaint);
    ~SuggestView() override;

    QPushButton *Button_Suggest;

    // The open dialog holds a layout to preview.
    bool Shown() const;
    // Under the room's own radiators: the previewed footprints dashed, the
    // markers hollow.
    void Paint(QImage &image, const PlotFrame &frame) const;

    void Button_SuggestClick();
    // The dialog while it is open, else null.
    SuggestDialog *Dialog() const { return FDialog; }

private:
    QWidget *FWindow;
    RoomModel &FModel;
    std::function<void()> FRepaint;
    SuggestDialog *FDialog = nullptr;
};

// The preview's colour: none of the radiator palette's, nor the venue's.
QColor SuggestPreviewColour();
