#pragma once
// Common base of the library's custom-drawn controls: a windowless control
// (no keyboard focus, no background of its own, so the parent shows beneath
// it) with the hooks a host program uses: an identity saved in streams, a
// feedback address, number and lock overlays, and a focus mark that at most
// one control among its siblings holds.

#include <cstdint>

#include <QAction>
#include <QIODevice>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "controls/ControlLibrary.h"
#include "controls/TFont.h"
#include "platform/TColor.h"

// Streams older than this carry no base record.
inline const QString BaseRecordVersion = QStringLiteral("1.0.1.0");

class TPanelGraphicControl : public QWidget
{
    Q_OBJECT

public:
    explicit TPanelGraphicControl(QWidget *owner = nullptr);

    // Host fields; the suite's programs leave them at their initial values.
    bool PositionLocked = false;
    bool ShowLockMark = false;
    std::int32_t FeedbackAddress = 0;
    bool Inert = false;
    QString StreamVersion;
    QImage *PageCanvas = nullptr;        // not owned
    TLinkedPages *LinkedPages = nullptr; // not owned
    std::int32_t ControlNumber = 0;

    bool ShowNumbers() const { return FShowNumbers; }
    void SetShowNumbers(bool value);
    bool IsFocused() const { return FIsFocused; }
    bool CanSetFocus() const { return FCanSetFocus; }
    void SetCanSetFocus(bool value) { FCanSetFocus = value; }
    void SetFocused(bool value);

    // The font colour and character set that travel with the Qt font.
    TFont ControlFont() const;
    void SetControlFont(const TFont &font);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor color);

    QAction *Action() const { return FAction; }
    void SetAction(QAction *action) { FAction = action; }

    // True when address is not 0 and is this control's feedback address.
    virtual bool ApplyFeedback(std::uint8_t kind, std::int32_t address, const QVariant &value);
    virtual void WriteDeviceImage(QIODevice &stream) = 0;
    virtual void ReadFromStream(QIODevice &stream);
    virtual void WriteToStream(QIODevice &stream);

    // Sibling broadcast: another control of the parent took the focus mark.
    virtual void CMPanelFocus(TPanelGraphicControl *sender);

signals:
    void OnClick();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void Click();
    virtual void DblClick();
    // Runs whenever the font or its colour changed.
    virtual void FontChanged();
    virtual void EnabledChanged();

    // Without double clicks a quick second press arrives as an ordinary press.
    bool FDoubleClicks = true;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool FShowNumbers = false;
    bool FIsFocused = false;
    bool FCanSetFocus = false;
    TColor FFontColor = clWindowText;
    std::uint8_t FFontCharset = 1;
    QByteArray FFontNameAsRead;
    std::optional<TFont::TStoredSize> FFontStoredSize;
    bool FClicked = false;
    QPointer<QAction> FAction;
};
