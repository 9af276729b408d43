#pragma once
// A lowered bevel line along one edge of its box: a shadow line with a
// highlight line beside it. Draws nothing else and takes no focus.

#include <QWidget>

class TBevel : public QWidget
{
    Q_OBJECT
public:
    enum TBevelShape { bsTopLine, bsBottomLine, bsLeftLine, bsRightLine };

    explicit TBevel(TBevelShape shape, QWidget *parent = nullptr);

    TBevelShape Shape() const { return FShape; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TBevelShape FShape;
};
