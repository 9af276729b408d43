#pragma once
// "Suggest...": the planner's choices for suggested radiators, the search
// run in the background with its progress, the best count so far and the
// bound, a preview of the layout, and Apply (one undo step) or Cancel
// (nothing changes).

#include <QDialog>

#include <atomic>
#include <memory>
#include <optional>

#include "room/SuggestMode.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;
class RoomModel;

class SuggestDialog : public QDialog
{
    Q_OBJECT

public:
    SuggestDialog(RoomModel &model, QWidget *parent = nullptr);
    ~SuggestDialog() override;

    // The choices as typed; false with a sentence where one is not understood.
    bool ReadOptions(SuggestOptions &options, QString *problem) const;
    const std::optional<PlacementResult> &Result() const { return FResult; }
    bool Running() const { return FThread != nullptr; }

    QDoubleSpinBox *Spin_Margin, *Spin_MinHeight, *Spin_MaxHeight, *Spin_TransmitterX, *Spin_TransmitterY;
    QLineEdit *Edit_Angles, *Edit_Tilts, *Edit_Excluded, *Edit_Lines, *Edit_Points;
    QRadioButton *Radio_Replace, *Radio_Add;
    QProgressBar *Progress;
    QLabel *Label_Status;
    QPushButton *Button_Run, *Button_Stop, *Button_Apply, *Button_Cancel;
    QWidget *Preview;

    void Run();
    void Stop();
    void Apply();

    // Cancel: the search stops and the room stays as it was.
    void reject() override;

signals:
    void Finished();
    // The layout Result() holds came or went.
    void LayoutChanged();

private:
    void Done(const PlacementResult &result);
    void ShowProgress(double done, std::size_t best, int bound);

    RoomModel &FModel;
    SuggestOptions FOptions;
    std::optional<PlacementResult> FResult;
    QThread *FThread = nullptr;
    std::shared_ptr<std::atomic<bool>> FStop;
};
