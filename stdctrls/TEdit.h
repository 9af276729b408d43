#pragma once
// A one-line edit with the events the window's handlers expect: each typed
// character passes through OnKeyPress, which may refuse it by setting it to 0;
// OnChange follows every change of the text; OnExit runs when the focus moves
// to another control of the window.

#include <QLineEdit>

#include <functional>

class TEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);

    std::function<void(QChar &key)> OnKeyPress;
    std::function<void()> OnChange;
    std::function<void()> OnExit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
