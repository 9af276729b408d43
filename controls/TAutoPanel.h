#pragma once
// A panel that can rescale its children in proportion when it is resized,
// tile a wallpaper over its inside, and show its parent's drawing through
// itself (transparency).

#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QWidget>

#include "platform/TColor.h"

enum class TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

struct TChildGeometry {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TChildGeometry &) const = default;
};

class TAutoPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TAutoPanel(QWidget *owner = nullptr);

    bool AutoChildPosLeft() const { return FAutoChildPosLeft; }
    void SetAutoChildPosLeft(bool value) { FAutoChildPosLeft = value; }
    bool AutoChildPosTop() const { return FAutoChildPosTop; }
    void SetAutoChildPosTop(bool value) { FAutoChildPosTop = value; }
    bool AutoChildWidth() const { return FAutoChildWidth; }
    void SetAutoChildWidth(bool value) { FAutoChildWidth = value; }
    bool AutoChildHeight() const { return FAutoChildHeight; }
    void SetAutoChildHeight(bool value) { FAutoChildHeight = value; }
    const QImage &Wallpaper() const { return FWallpaper; }
    void SetWallpaper(const QImage &picture);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    // The panel's own look, as an ordinary panel has it.
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel value);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment value);

    // Records the design geometry once; the window calls it after it has
    // placed the panel and its children.
    void Loaded();
    int DesignWidth() const { return FDesignWidth; }
    int DesignHeight() const { return FDesignHeight; }
    const QList<TChildGeometry> &ChildGeometry() const { return FChildGeometry; }

    // Makes the control's parent draw itself into canvas as if the canvas
    // covered the control's own area: the parent's background and its other
    // controls beneath the control, never the control itself.
    static void DrawParentBackground(QWidget *control, QPainter &canvas);

signals:
    void OnResize();

protected:
    // Rescales the children from the design geometry.
    virtual void Resize();
    virtual void Paint(QPainter &canvas);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> Children() const;
    void PaintPanel(QPainter &canvas);

    bool FAutoChildPosLeft = false;
    bool FAutoChildPosTop = false;
    bool FAutoChildWidth = false;
    bool FAutoChildHeight = false;
    QImage FWallpaper;
    bool FTransparent = false;
    TColor FColor = clBtnFace;
    TPanelBevel FBevelOuter = TPanelBevel::bvRaised;
    TPanelBevel FBevelInner = TPanelBevel::bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    QString FCaption;
    Qt::Alignment FAlignment = Qt::AlignCenter;
    int FDesignWidth = -1;
    int FDesignHeight = -1;
    QList<TChildGeometry> FChildGeometry;
};
