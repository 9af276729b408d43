#pragma once
// The room window as the window tests start it: settings in a folder of its
// own that goes away, scripted prompts, a printer into a PDF, and the title
// block's modal question answered by leaving the fields as they are (tests
// about that question put the window's own back).

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>

#include "platform/UserSettings.h"
#include "room/CoverageView.h"
#include "room/ReportFields.h"
#include "room/RoomState.h"
#include "room/TForm1.h"
#include "stdctrls/TPaintBox.h"
#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"

class RoomWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserSettings::SetFolder(dir.filePath(QStringLiteral("config")));
        Start();
    }
    void TearDown() override
    {
        form.reset();
        UserSettings::SetFolder(QString());
    }

    // A new window on the same room and settings, as a restart gives.
    void Start()
    {
        form.reset();
        form = std::make_unique<TForm1>(room, prompts, printer);
        askTitleBlock = form->Coverage->AskReportFields;
        form->Coverage->AskReportFields = [](ReportFields &) { return true; };
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // The room, as Open gives it: saved, with a history of its own.
    void Use(RoomState state)
    {
        form->Model().ReplaceAll(std::move(state));
        form->PaintBox1->repaint();
    }

    QTemporaryDir dir;
    RoomState room;
    ScriptedPrompts prompts;
    PdfFormPrinter printer{dir.filePath(QStringLiteral("print.pdf"))};
    std::unique_ptr<TForm1> form;
    std::function<bool(ReportFields &)> askTitleBlock; // the window's own
};
