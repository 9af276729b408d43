#pragma once
// A calculator window in a program folder of its own, with scripted prompts,
// a test clock for the button's press gate, and helpers that type and click
// as a user does.

#include "calculator/DisplayText.h"
#include "calculator/TForm_Delaymate.h"
#include "testing/ScriptedPrompts.h"

#include "controls/TButtonComp.h"
#include "controls/TickCount.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline std::uint32_t &TestTick()
{
    static std::uint32_t tick = 100000;
    return tick;
}

class DelaymateWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("Language"));
        SetTickSource([] { return TestTick(); });
    }

    void TearDown() override
    {
        form.reset();
        SetTickSource(nullptr);
    }

    void Write(const QString &relative, const QByteArray &bytes)
    {
        QFile file(QDir(dir.path()).filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void Open()
    {
        texts = std::make_unique<DisplayText>(dir.path());
        form = std::make_unique<TForm_Delaymate>(*texts, prompts);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Keys go where the keyboard focus is, as they do for a user.
    static void Type(const QString &text)
    {
        for (QChar c : text) {
            QWidget *target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, c.toLatin1());
        }
    }

    static void TypeInto(QWidget *field, const QString &text)
    {
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(field->hasFocus());
        Type(text);
    }

    static void ClickCell(TStringGrid *grid, int col, int row)
    {
        const QRect cell = grid->visualItemRect(grid->item(row, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    static void TypeIntoCell(TStringGrid *grid, int row, const QString &text)
    {
        ClickCell(grid, 1, row);
        ASSERT_TRUE(grid->hasFocus());
        Type(text);
    }

    // Leaves whatever field has the focus by the Tab key.
    static void PressTab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    void ClickCalculate()
    {
        TestTick() += 1000; // well past the button's 100 ms press gate
        QTest::mouseClick(form->Button_Calculate, Qt::LeftButton);
    }

    void SelectMode(int item)
    {
        QRadioButton *button = form->RadioGroup_Transmitter->Button(item);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_EQ(form->RadioGroup_Transmitter->ItemIndex(), item);
    }

    QString Setting(int grid, int row) const { return form->CableGrid(grid - 1)->Cells(2, row); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<DisplayText> texts;
    std::unique_ptr<TForm_Delaymate> form;
};
