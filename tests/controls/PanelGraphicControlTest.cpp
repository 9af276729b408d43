/*
 * Exercises TPanelGraphicControl through a bare subclass: its defaults, the focus mark that
 * siblings share, its stream record, its feedback address and its font. The focus tests need real
 * parent widgets, because setting the mark on one control clears it on the others under the same
 * parent. The stream tests build their bytes with Ints, and what a read does depends on
 * StreamVersion, which has to be set before ReadFromStream.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "controls/ControlStream.h"
#include "controls/TPanelGraphicControl.h"
#include "tests/controls/ControlsTestSupport.h"

using namespace testing_controls;

namespace {

// The base alone; it writes no device image of its own.
class PlainControl : public TPanelGraphicControl
{
public:
    using TPanelGraphicControl::TPanelGraphicControl;
    void WriteDeviceImage(QIODevice &) override {}
};

// Each value takes four bytes through WriteInt, the writer for this stream format, so two values
// make the eight-byte record the tests expect.
QByteArray Ints(std::initializer_list<std::int32_t> values)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    for (std::int32_t v : values)
        WriteInt(buffer, v);
    return bytes;
}

} // namespace

TEST(PanelGraphicControl, InitialValues)
{
    PlainControl c;
    EXPECT_FALSE(c.PositionLocked);
    EXPECT_FALSE(c.ShowLockMark);
    EXPECT_FALSE(c.ShowNumbers());
    EXPECT_EQ(c.FeedbackAddress, 0);
    EXPECT_FALSE(c.IsFocused());
    EXPECT_FALSE(c.CanSetFocus());
    EXPECT_FALSE(c.Inert);
    EXPECT_TRUE(c.StreamVersion.isEmpty());
    EXPECT_EQ(c.PageCanvas, nullptr);
    EXPECT_EQ(c.LinkedPages, nullptr);
    EXPECT_EQ(c.ControlNumber, 0);
    EXPECT_EQ(c.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(c.font().pointSize(), 9);
    EXPECT_EQ(c.focusPolicy(), Qt::NoFocus);
    // This and ProjectInfo are not members of the control, so a test that changed them in the same
    // process without restoring them would break these checks.
    EXPECT_FALSE(ShowFocusFrame);
    EXPECT_EQ(ProjectInfo.ProjectMode, 0);
}

TEST(PanelGraphicControl, FocusMarkMovesAmongSiblingsOnly)
{
    QWidget parent;
    QWidget otherParent;
    // The parent widgets own these controls and delete them at the end of the test.
    auto *a = new PlainControl(&parent);
    auto *b = new PlainControl(&parent);
    auto *far = new PlainControl(&otherParent);
    // SetFocused(true) has no effect on a control without this permission, as the next test shows.
    for (PlainControl *c : {a, b, far})
        c->SetCanSetFocus(true);
    a->SetFocused(true);
    // Marked before b, so that b's broadcast would clear it if it reached beyond b's own parent.
    far->SetFocused(true);
    b->SetFocused(true);
    EXPECT_TRUE(b->IsFocused());
    EXPECT_FALSE(a->IsFocused());
    EXPECT_TRUE(far->IsFocused());
    // Unfocusing broadcasts too, and leaves nobody focused.
    b->SetFocused(false);
    EXPECT_FALSE(b->IsFocused());
}

TEST(PanelGraphicControl, WithoutCanSetFocusAPressChangesNoMarks)
{
    QWidget parent;
    auto *a = new PlainControl(&parent);
    auto *b = new PlainControl(&parent);
    a->SetCanSetFocus(true);
    a->SetFocused(true);
    b->SetFocused(true);
    Press(*b);
    EXPECT_TRUE(a->IsFocused());
    EXPECT_FALSE(b->IsFocused());
    // With it, any mouse button takes the mark.
    b->SetCanSetFocus(true);
    Press(*b, Qt::RightButton);
    EXPECT_TRUE(b->IsFocused());
    EXPECT_FALSE(a->IsFocused());
}

TEST(PanelGraphicControl, BaseRecordAndItsVersionRule)
{
    struct Case {
        const char *version;
        bool reads;
    };
    for (const Case &c : {Case{"", true}, Case{"1.0.1.0", true}, Case{"2.0.0.0", true}, Case{"1.0.0.9", false},
                          Case{"0.9.0.0", false}, Case{"garbage", true}, Case{"1.0.1", true}}) {
        PlainControl control;
        control.StreamVersion = QString::fromLatin1(c.version);
        QBuffer buffer;
        buffer.setData(Ints({1234, -5}));
        buffer.open(QIODevice::ReadOnly);
        control.ReadFromStream(buffer);
        EXPECT_EQ(control.ControlNumber, c.reads ? 1234 : 0) << c.version;
        EXPECT_EQ(control.FeedbackAddress, c.reads ? -5 : 0) << c.version;
        // A skipped record must leave the stream at 0, not merely leave the fields unset.
        EXPECT_EQ(buffer.pos(), c.reads ? 8 : 0) << c.version;
    }

    PlainControl written;
    written.ControlNumber = 60000;
    written.FeedbackAddress = 7;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    written.WriteToStream(out);
    // The number comes before the address, and 60000 would not survive a signed 16-bit field.
    EXPECT_EQ(bytes, Ints({60000, 7}));
}

TEST(PanelGraphicControl, ShortBaseRecordRaises)
{
    PlainControl control;
    QBuffer buffer;
    // Six bytes: the first integer is whole and the second is cut in half.
    buffer.setData(Ints({1}) + QByteArray(2, '\0'));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(control.ReadFromStream(buffer), EStreamError);
}

TEST(PanelGraphicControl, ApplyFeedbackAnswersItsAddressOnly)
{
    PlainControl control;
    // Address 0 means none is assigned, so even feedback for address 0 is refused.
    EXPECT_FALSE(control.ApplyFeedback(0, 0, 1));
    control.FeedbackAddress = 9;
    // The second argument alone decides the match; neither the 3 nor the invalid value prevents
    // it.
    EXPECT_TRUE(control.ApplyFeedback(3, 9, QVariant()));
    EXPECT_FALSE(control.ApplyFeedback(0, 8, 1));
}

TEST(PanelGraphicControl, FontColourTravelsWithTheFont)
{
    PlainControl control;
    EXPECT_EQ(control.FontColor(), clWindowText);
    // QFont has no colour or charset, so TFont carries them beside it; editing this copy changes
    // nothing until SetControlFont.
    TFont font = control.ControlFont();
    font.Color = clRed;
    font.Charset = 134;
    font.Font.setBold(true);
    control.SetControlFont(font);
    EXPECT_EQ(control.FontColor(), clRed);
    EXPECT_EQ(control.ControlFont().Charset, 134);
    EXPECT_TRUE(control.font().bold());
}
