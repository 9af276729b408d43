/*
 * Checks how a language choice reaches the texts and fonts of the window. Config.ini in the
 * program folder names the language, and the file of that name under Language supplies texts by
 * key; a missing file or key leaves the English text. The files must be written before Open, which
 * builds DisplayText from the folder and then the window from it. Fonts depend on the language
 * too: Chinese keeps the sizes as laid out, while Deutsch gets others.
 */
#include "WindowFixture.h"

namespace {

const QString Chinese = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"); // 中文

TEST_F(DelaymateWindow, ChineseNameWithoutFileKeepsEnglishTextsAndLaidOutFonts)
{
    Write(QStringLiteral("Config.ini"), "[General Option]\r\nLanguage=Chinese\r\n");
    Open();
    EXPECT_EQ(form->Label_Master->text(), QStringLiteral("Master"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Delaymate"));
    // The name Chinese alone is enough to keep these sizes, even though no file supplies its
    // texts.
    EXPECT_EQ(form->font().pixelSize(), 14);
    EXPECT_EQ(form->Label_CableDelayPerMeter->font().pixelSize(), 19);
    EXPECT_EQ(form->Button_Calculate->font().pixelSize(), 19);
    EXPECT_EQ(form->LabeledEdit_CableLengthFromMasterToSlave->EditLabel()->font().pixelSize(), 14);
}

TEST_F(DelaymateWindow, LanguageFileWithOneKey)
{
    Write(QStringLiteral("Config.ini"), "[General Option]\r\nLanguage=Deutsch\r\n");
    Write(QStringLiteral("Language/Deutsch.ini"), "[Common]\r\nForm_Delaymate_Label_Master=Hauptsender\r\n");
    Open();
    EXPECT_EQ(form->Label_Master->text(), QStringLiteral("Hauptsender"));
    // Keys the file does not hold keep their English texts.
    EXPECT_EQ(form->Label_Slave->text(), QStringLiteral("Slave"));
    EXPECT_EQ(form->Label_CableDelayPerMeter->text(), QStringLiteral("Cable Signal Delay Per Meter:"));
    EXPECT_EQ(form->Button_Calculate->Text1(), QStringLiteral("Calculate\rDelay\rSwitch"));
    // For Deutsch the label goes from the laid-out 19 to 17, and the form's own font from 14 to
    // 15.
    EXPECT_EQ(form->Label_Master->font().pixelSize(), 17);
    EXPECT_EQ(form->font().pixelSize(), 15);

    // The name that was read goes back on close.
    form->close();
    QFile config(QDir(dir.path()).filePath(QStringLiteral("Config.ini")));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // The comparison is by bytes, so it also fixes the CRLF line ends and the absence of a byte
    // order mark.
    EXPECT_EQ(config.readAll(), QByteArray("[General Option]\r\nLanguage=Deutsch\r\n"));
}

TEST_F(DelaymateWindow, ButtonTextWithLineBreakCodesAndEmptyCaption)
{
    Write(QStringLiteral("Config.ini"), "[General Option]\nLanguage=Test\n");
    Write(QStringLiteral("Language/Test.ini"),
          "[Common]\nForm_Delaymate_Button_CalculateDelaySwitch=Calculate#13Delay#13Switch\n"
          "Form_Delaymate_Caption=\n"
          "Form_Delaymate_Label_MaxCableLength=Longest:\n");
    Open();
    EXPECT_EQ(form->Button_Calculate->Text1(), QStringLiteral("Calculate\rDelay\rSwitch"));
    // A key with an empty value counts as present: the title becomes empty rather than falling
    // back to Delaymate.
    EXPECT_EQ(form->windowTitle(), QString());
    // Before a delay is entered the label shows the translated text alone; the number and unit are
    // added on leaving the field.
    EXPECT_EQ(form->Label_MaxLength->text(), QStringLiteral("Longest:"));
    TypeInto(form->Edit_CableDelayPerMeter, QStringLiteral("10"));
    PressTab();
    EXPECT_EQ(form->Label_MaxLength->text(), QStringLiteral("Longest:247(M)"));
}

// "#13" breaks the line wherever a text is shown, not only on the button.
TEST_F(DelaymateWindow, LineBreakCodesBreakLabelsAndRadioItems)
{
    Write(QStringLiteral("Config.ini"), "[General Option]\nLanguage=Test\n");
    Write(QStringLiteral("Language/Test.ini"), "[Common]\nForm_Delaymate_Label_Master=Haupt#13sender\n"
                                               "Form_Delaymate_Label_Slave=Neben#13sender\n"
                                               "Form_Delaymate_Label_CableDelayPerMeter=Kabel#13laufzeit\n"
                                               "Form_Delaymate_Label_BetweenTransmitters=Kabel#13zwischen\n"
                                               "Form_Delaymate_RadioGroup_OneTransmitter=Ein#13Sender\n"
                                               "Form_Delaymate_RadioGroup_TwoTransmitters=Zwei#13Sender\n");
    Open();
    const struct {
        const char *name;
        QWidget *widget;
        QString text;
    } shown[] = {
        {"Label_Master", form->Label_Master, form->Label_Master->text()},
        {"Label_Slave", form->Label_Slave, form->Label_Slave->text()},
        {"Label_CableDelayPerMeter", form->Label_CableDelayPerMeter, form->Label_CableDelayPerMeter->text()},
        {"master-to-slave caption", form->LabeledEdit_CableLengthFromMasterToSlave->EditLabel(),
         form->LabeledEdit_CableLengthFromMasterToSlave->EditLabel()->text()},
        {"radio item 0", form->RadioGroup_Transmitter->Button(0), form->RadioGroup_Transmitter->Button(0)->text()},
        {"radio item 1", form->RadioGroup_Transmitter->Button(1), form->RadioGroup_Transmitter->Button(1)->text()},
    };
    for (const auto &s : shown) {
        // In labels and radio items the code ends up as a line feed, whereas Button_Calculate
        // keeps a carriage return in Text1.
        EXPECT_EQ(s.text.count(QLatin1Char('\n')), 1) << s.name;
        EXPECT_FALSE(s.text.contains(QLatin1Char('\r'))) << s.name;
        // Laid out on two lines: half a line taller than one line of its font at least.
        const QFontMetrics metrics(s.widget->font());
        // For a font 20 pixels high the limit is 30: one line of about 20 stays below it, two
        // lines of about 40 pass.
        EXPECT_GE(s.widget->sizeHint().height(), metrics.height() * 3 / 2) << s.name;
    }
}

TEST_F(DelaymateWindow, ShippedChineseFileInGbk)
{
    // Config.ini names the language in GBK; the shipped GBK file provides the texts.
    QFile shipped(QStringLiteral(CALCULATOR_LANGUAGE_DIR) + QStringLiteral("/") + Chinese + QStringLiteral(".ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // Copied as raw bytes, so the GBK encoding reaches the loading code unchanged.
    Write(QStringLiteral("Language/") + Chinese + QStringLiteral(".ini"), shipped.readAll());
    // In GBK the four bytes are the same two characters as the file name above; decoded in any
    // other way, the name would not lead to that file.
    Write(QStringLiteral("Config.ini"), "[General Option]\r\nLanguage=\xD6\xD0\xCE\xC4\r\n");
    Open();
    EXPECT_TRUE(texts->IsChineseLanguage());
    EXPECT_EQ(form->Label_Master->text(), QString::fromUtf8("\xE4\xB8\xBB\xE6\x9C\xBA"));                   // 主机
    EXPECT_EQ(form->Label_Slave->text(), QString::fromUtf8("\xE4\xBB\x8E\xE6\x9C\xBA"));                    // 从机
    EXPECT_EQ(form->Button_Calculate->Text1(), QString::fromUtf8("\xE8\xAE\xA1\xE7\xAE\x97\r"               // 计算
                                                                 "\xE5\xBB\xB6\xE6\x97\xB6\r"               // 延时
                                                                 "\xE5\xBC\x80\xE5\x85\xB3"));              // 开关
    EXPECT_EQ(form->StringGrid2->Cells(1, 0), QString::fromUtf8("\xE9\x95\xBF\xE5\xBA\xA6(\xE7\xB1\xB3)")); // 长度(米)
    // Chinese keeps the fonts as laid out.
    EXPECT_EQ(form->Label_Master->font().pixelSize(), 19);

    // Nothing has been typed, so the empty delay brings up a warning, and its caption must be
    // translated too.
    ClickCalculate();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].caption, QString::fromUtf8("\xE6\x8F\x90\xE7\xA4\xBA")); // 提示
}

} // namespace
