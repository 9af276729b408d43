/*
 * Builds radio buttons from item texts and keeps three things in step: the button list, the
 * exclusive button group and the Tab stops. A button's id in the group is its index in the list,
 * which lets the checked id serve as the item index. Changes of items, columns, size or font lay
 * the buttons out again, and a newly checked button moves the Tab stop before OnClick runs.
 */
#include "stdctrls/TRadioGroup.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "platform/TColor.h"

TRadioGroup::TRadioGroup(QWidget *parent) : QGroupBox(parent), FGroup(new QButtonGroup(this))
{
    FGroup->setExclusive(true);
    // Moving the check toggles two buttons, one off and one on; only the one switched on is
    // handled, so OnClick runs once.
    connect(FGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (!checked)
            return;
        UpdateTabStops();
        if (OnClick)
            OnClick();
    });
}

void TRadioGroup::SetItems(const QStringList &items)
{
    // Each button leaves the group before it is deleted, and the list is cleared before new
    // buttons reuse the ids from 0.
    for (QRadioButton *button : FButtons) {
        FGroup->removeButton(button);
        delete button;
    }
    FButtons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        FGroup->addButton(button, i);
        FButtons.push_back(button);
        // A child added to a parent that is already visible stays hidden until shown.
        button->show();
    }
    ArrangeButtons();
    UpdateTabStops();
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (const QRadioButton *button : FButtons)
        items << button->text();
    return items;
}

int TRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < int(FButtons.size())) {
        FButtons[size_t(index)]->setChecked(true);
    } else if (QAbstractButton *checked = FGroup->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for a moment. The toggle handler ignores unchecking, hence the direct call to
        // UpdateTabStops.
        FGroup->setExclusive(false);
        checked->setChecked(false);
        FGroup->setExclusive(true);
        UpdateTabStops();
    }
}

void TRadioGroup::SetColumns(int columns)
{
    // At least one column, since ArrangeButtons divides by this number.
    FColumns = qMax(1, columns);
    ArrangeButtons();
}

QRadioButton *TRadioGroup::Button(int index) const
{
    return index >= 0 && index < int(FButtons.size()) ? FButtons[size_t(index)] : nullptr;
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

void TRadioGroup::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ArrangeButtons();
}

QRect TRadioGroup::FrameRect() const
{
    // The frame starts half a text height down, so its top line runs through the middle of the
    // caption.
    const int top = QFontMetrics(font()).height() / 2;
    return QRect(0, top, width(), height() - top);
}

QRect TRadioGroup::CaptionRect() const
{
    if (title().isEmpty())
        return {};
    const QFontMetrics metrics(font());
    // A blank's width either side keeps the frame line off the letters.
    const int pad = metrics.horizontalAdvance(QLatin1Char(' ')) / 2 + 1;
    return QRect(8, 0, metrics.horizontalAdvance(title()) + 2 * pad, metrics.height());
}

void TRadioGroup::paintEvent(QPaintEvent *)
{
    // The style's own frame is a faint line that vanishes on a dark window.
    QPainter painter(this);
    const QRect frame = FrameRect();
    painter.setPen(ToQColor(clBtnShadow));
    // drawRect's outline reaches one pixel past the given size. In a frame 100 wide the shadow
    // covers columns 0 to 98 and the highlight 1 to 99, one pixel apart and both inside.
    painter.drawRect(frame.adjusted(0, 0, -2, -2));
    painter.setPen(ToQColor(clBtnHighlight));
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
    const QRect caption = CaptionRect();
    if (caption.isEmpty())
        return;
    // Filling after the frame is drawn cuts the gap in its top line that the caption text then
    // goes into.
    painter.fillRect(caption, palette().color(backgroundRole()));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
}

void TRadioGroup::ArrangeButtons()
{
    if (FButtons.empty())
        return;
    // Columns share the width; rows share the height below the caption.
    const int count = int(FButtons.size());
    // Rounded up: 5 items in 2 columns give 3 per column, so items 0 to 2 fill the first and 3 and
    // 4 the second.
    const int perColumn = (count + FColumns - 1) / FColumns;
    const int textHeight = QFontMetrics(font()).height();
    const int buttonWidth = (width() - 10) / FColumns;
    const int free = height() - textHeight - 5;
    const int buttonHeight = free / perColumn;
    // Half of the pixels left over by the division go above the first row: 80 free pixels for 3
    // rows give 26 each and 2 left, so the rows start 1 pixel lower.
    const int topMargin = textHeight + 1 + (free % perColumn) / 2;
    for (int i = 0; i < count; ++i)
        FButtons[size_t(i)]->setGeometry((i / perColumn) * buttonWidth + 8, (i % perColumn) * buttonHeight + topMargin,
                                         buttonWidth, buttonHeight);
}

void TRadioGroup::UpdateTabStops()
{
    // With nothing checked the first button takes the Tab stop.
    const int checked = FGroup->checkedId();
    for (int i = 0; i < int(FButtons.size()); ++i) {
        const bool stop = i == checked || (checked < 0 && i == 0);
        // The other buttons can still take the focus by a click, just not by Tab.
        FButtons[size_t(i)]->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}
