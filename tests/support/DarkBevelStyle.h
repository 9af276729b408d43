#pragma once
// A style as a dark desktop theme forced on a program brings it: it paints
// button bevels and field panels in its own dark grey whatever the palette
// says, and leaves the texts to the palette. And a scope that puts the
// application's style back after a test.

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

class DarkBevelStyle : public QProxyStyle
{
public:
    DarkBevelStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    static QColor Face() { return QColor(0x35, 0x35, 0x35); }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_PushButtonBevel) {
            painter->fillRect(option->rect, Face());
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_PanelButtonCommand || element == PE_PanelLineEdit) {
            painter->fillRect(option->rect, Face());
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// Sets a style for one test and gives the application a fresh Fusion, the
// platform's default here, afterwards.
class ApplicationStyleScope
{
public:
    explicit ApplicationStyleScope(QStyle *style) { QApplication::setStyle(style); }
    ~ApplicationStyleScope() { QApplication::setStyle(QStyleFactory::create(FSaved)); }
    ApplicationStyleScope(const ApplicationStyleScope &) = delete;
    ApplicationStyleScope &operator=(const ApplicationStyleScope &) = delete;

private:
    QString FSaved = QApplication::style()->name();
};
