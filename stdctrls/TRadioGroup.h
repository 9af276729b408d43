#pragma once
// A captioned group of radio buttons made from a list of item texts, laid out
// in columns; ItemIndex is the checked item (-1 for none). Only the checked
// button is a Tab stop. OnClick follows every change of the checked item.
// The group draws its own etched frame with the caption set into its top edge
// on the group's background, so both read on any window colour.

#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

#include <functional>
#include <vector>

class QButtonGroup;

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    // The etched frame's outer rectangle and the caption's place on its top edge.
    QRect FrameRect() const;
    QRect CaptionRect() const;

    void SetItems(const QStringList &items);
    QStringList Items() const;
    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetColumns(int columns);
    QRadioButton *Button(int index) const;

    std::function<void()> OnClick;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ArrangeButtons();
    void UpdateTabStops();

    QButtonGroup *FGroup;
    std::vector<QRadioButton *> FButtons;
    int FColumns = 1;
};
