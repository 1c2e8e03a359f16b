/*
 * Checks the look and content of the inspector's card frame, its card for unavailable controls and
 * its group labels. The frame is painted into an image and one pixel is compared with a blend
 * worked out from the theme's palette. The other two are built by functions that return a widget,
 * whose labels are then found by object name.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "../../Features/ViewsTestApplication.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace inspector_card_chrome_tests {

class InspectorCardChromeTests : public ViewsTest {};

// One channel of a colour laid over black at `opacity`, then over the result.
double over(double below, double colour, double opacity) {
    return colour * opacity + below * (1 - opacity);
}

// Inside the outlines the card shows the panel's surfaces (primary at 94 %, secondary at 22 %)
// with the chrome's own secondary wash at 16 % on top, over what lies behind it.
TEST_F(InspectorCardChromeTests, TheCardShowsThePanelSurfacesAndItsOwnWash) {
    InspectorCardChrome card;
    card.resize(120, 60);
    QImage picture(card.size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before painting; black also makes the
    // backdrop 0 in each channel.
    picture.fill(Qt::black);
    // Passing DrawChildren alone leaves out DrawWindowBackground, so Qt does not paint the
    // widget's window background over the black.
    card.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const KelvarPalette& palette = kelvarTheme(&card);
    // The middle of the 120 by 60 card, well away from its outlines and rounded corners.
    const QColor inside = picture.pixelColor(60, 30);
    // Takes the channel as a function so that one formula serves red, green and blue. The primary
    // layer needs no call to over(): on black the part from below is 0, which leaves colour times
    // opacity. A colour's own alpha scales its layer's opacity.
    const auto expected = [&palette](const auto channel) {
        const double primary = channel(palette.surfacePrimary) * palette.surfacePrimary.alphaF();
        const double secondary = channel(palette.surfaceSecondary);
        const double a = palette.surfaceSecondary.alphaF();
        return over(over(primary * 0.94, secondary, 0.22 * a), secondary, 0.16 * a);
    };
    // The image stores 8 bits per channel, so blending rounds to steps of 1/255; two steps are
    // allowed.
    EXPECT_NEAR(inside.redF(), expected([](const QColor& c) { return c.redF(); }), 2.0 / 255);
    EXPECT_NEAR(inside.greenF(), expected([](const QColor& c) { return c.greenF(); }), 2.0 / 255);
    EXPECT_NEAR(inside.blueF(), expected([](const QColor& c) { return c.blueF(); }), 2.0 / 255);
}

TEST_F(InspectorCardChromeTests, TheUnavailableCardHoldsTitleMessageAndBadge) {
    // The card is returned without a parent, so the test owns it; deleting it deletes the labels
    // inside.
    std::unique_ptr<InspectorCardChrome> card(inspectorUnavailableCard(
        "Clip Speed", "A frame hold freezes one frame, so it has no speed."));
    EXPECT_EQ(card->cornerRadius(), 9);
    EXPECT_EQ(card->contentLayout()->contentsMargins(), QMargins(10, 10, 10, 10));
    EXPECT_EQ(card->contentLayout()->spacing(), 8);
    // A label that is not found gives an empty text, so the comparison fails without dereferencing
    // null.
    const auto text = [&card](const char* name) {
        const auto* label = card->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    };
    EXPECT_EQ(text("inspectorCardTitle"), "Clip Speed");
    EXPECT_EQ(text("unavailableMessage"), "A frame hold freezes one frame, so it has no speed.");
    EXPECT_EQ(text("unavailableBadge"), "Unavailable");
    const auto* badge = card->findChild<QLabel*>("unavailableBadge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->contentsMargins(), QMargins(8, 4, 8, 4));
}

// A group label without a detail is the label alone, with no empty second line.
TEST_F(InspectorCardChromeTests, AGroupLabelShowsItsDetailOnlyWhenGiven) {
    std::unique_ptr<QWidget> plain(inspectorGroupLabel("Tone", std::nullopt));
    // findChildren searches all levels below the widget, so an empty detail label nested in a
    // layout would be counted too.
    EXPECT_EQ(plain->findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(plain->findChild<QLabel*>("inspectorGroupLabelText")->text(), "Tone");
    EXPECT_GE(plain->findChild<QLabel*>("inspectorGroupLabelText")->font().weight(),
              QFont::DemiBold);

    std::unique_ptr<QWidget> detailed(inspectorGroupLabel("Loudness", QString("-16 LUFS")));
    const auto* detail = detailed->findChild<QLabel*>("inspectorGroupLabelDetail");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->text(), "-16 LUFS");
    // pointSizeF returns -1 for a font sized in pixels, so this comparison needs both fonts to be
    // set in points.
    EXPECT_LT(detail->font().pointSizeF(),
              detailed->findChild<QLabel*>("inspectorGroupLabelText")->font().pointSizeF());
}

}  // namespace inspector_card_chrome_tests
}  // namespace vexelo
