/*
 * Turns Qt's mouse and change events into overridable handlers and signals, and keeps the font's
 * colour, character set and stored data beside the widget's own font. A left press arms a click
 * and the release completes it when it lands inside the control; the release handler runs after
 * the click. The focus mark is passed between siblings by direct calls through their parent and is
 * separate from Qt's keyboard focus.
 */
#include "controls/TPanelGraphicControl.h"

#include <QMouseEvent>

#include "controls/ControlStream.h"
#include "controls/VersionText.h"

TPanelGraphicControl::TPanelGraphicControl(QWidget *owner) : QWidget(owner)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    setMouseTracking(true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(9);
    setFont(tahoma);
}

void TPanelGraphicControl::SetShowNumbers(bool value)
{
    FShowNumbers = value;
    update();
}

void TPanelGraphicControl::SetFocused(bool value)
{
    if (!FCanSetFocus)
        return;
    FIsFocused = value;
    // The broadcast runs for either value, so clearing the mark here clears it on the siblings
    // too.
    if (QWidget *parent = parentWidget()) {
        for (QObject *child : parent->children()) {
            if (auto *control = qobject_cast<TPanelGraphicControl *>(child))
                control->CMPanelFocus(this);
        }
    }
    update();
}

void TPanelGraphicControl::CMPanelFocus(TPanelGraphicControl *sender)
{
    if (sender == this)
        return;
    FIsFocused = false;
    update();
}

TFont TPanelGraphicControl::ControlFont() const
{
    return TFont{font(), FFontColor, FFontCharset, FFontNameAsRead, FFontStoredSize};
}

void TPanelGraphicControl::SetControlFont(const TFont &value)
{
    // These fields are stored before setFont, because the font change reaches FontChanged during
    // that call and an override must already see the new colour and stored size.
    FFontCharset = value.Charset;
    FFontNameAsRead = value.NameAsRead;
    FFontStoredSize = value.StoredSize;
    const bool colorChanged = FFontColor != value.Color;
    FFontColor = value.Color;
    if (value.Font != font())
        setFont(value.Font); // reports through changeEvent
    else if (colorChanged)
        FontChanged();
}

void TPanelGraphicControl::SetFontColor(TColor color)
{
    if (color == FFontColor)
        return;
    FFontColor = color;
    FontChanged();
}

bool TPanelGraphicControl::ApplyFeedback(std::uint8_t, std::int32_t address, const QVariant &)
{
    // 0 is the initial address, so without the first test every control left unaddressed would
    // match a feedback for 0.
    return address != 0 && address == FeedbackAddress;
}

void TPanelGraphicControl::ReadFromStream(QIODevice &stream)
{
    // Only a version that parses as older skips the record, leaving both fields as they were;
    // empty or malformed text still reads it.
    if (CompareVersions(StreamVersion, BaseRecordVersion) == VersionOlder)
        return;
    ControlNumber = ReadInt(stream);
    FeedbackAddress = ReadInt(stream);
}

void TPanelGraphicControl::WriteToStream(QIODevice &stream)
{
    // The order must match ReadFromStream, which takes the number first and the address second.
    WriteInt(stream, ControlNumber);
    WriteInt(stream, FeedbackAddress);
}

void TPanelGraphicControl::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    emit OnMouseDown(button, shift, x, y);
    if (!Inert && FCanSetFocus)
        SetFocused(true);
}

void TPanelGraphicControl::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    emit OnMouseUp(button, shift, x, y);
}

void TPanelGraphicControl::Click()
{
    // Listeners of the signal run before the action. The action is held by a QPointer, which turns
    // null when it is destroyed.
    emit OnClick();
    if (FAction)
        FAction->trigger();
}

void TPanelGraphicControl::DblClick()
{
    emit OnDblClick();
}

void TPanelGraphicControl::FontChanged()
{
    update();
}

void TPanelGraphicControl::EnabledChanged()
{
    update();
}

void TPanelGraphicControl::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        FClicked = true;
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TPanelGraphicControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!FDoubleClicks) {
        mousePressEvent(event);
        return;
    }
    // This path does not arm FClicked, so a double click gives one Click, from the first release,
    // and one DblClick.
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
    if (event->button() == Qt::LeftButton)
        DblClick();
}

void TPanelGraphicControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // A click needs the press and the release of the left button on the control.
    if (event->button() == Qt::LeftButton && FClicked) {
        // Disarmed wherever the release lands, so a release outside cancels the click.
        FClicked = false;
        if (rect().contains(p))
            Click();
    }
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TPanelGraphicControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit OnMouseMove(event->modifiers(), p.x(), p.y());
}

void TPanelGraphicControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        FontChanged();
    else if (event->type() == QEvent::EnabledChange)
        EnabledChanged();
    QWidget::changeEvent(event);
}
