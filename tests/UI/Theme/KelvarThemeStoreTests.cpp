/*
 * Tests how the chosen theme is stored, announced and shown by widgets. A KelvarThemeStore holds
 * the current identifier, and a KelvarThemeContainer ties a store to a window, where widgets find
 * their palette with kelvarTheme(). A theme set on the store thus reaches the signal, the window's
 * palette, its painted children and, if saving is on, the preference. That preference lives in
 * QSettings and outlasts a single store, so tests that read it clear it first.
 */
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>

#include "Vexelo/UI/Theme/KelvarThemeStore.h"
#include "tests/UI/UITestApplication.h"

namespace vexelo {
namespace {

using ThemeStoreTest = UITest;

// Opens its own QSettings on each call, so the preference is read apart from any store. A missing
// key gives an empty string.
QString storedPreference() {
    return QSettings().value(QString::fromLatin1(KelvarThemeStore::themePreferenceKey)).toString();
}

void clearPreference() {
    QSettings settings;
    settings.remove(QString::fromLatin1(KelvarThemeStore::themePreferenceKey));
    settings.sync();
}

TEST_F(ThemeStoreTest, ReadsTheStoredThemeAndFallsBackToGraphiteLime) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        KelvarThemeID expected;
    };
    // Unknown, differently cased and empty values count as nothing stored and give graphiteLime.
    const Case cases[] = {
        {nullptr, KelvarThemeID::graphiteLime},    {"roseTerminal", KelvarThemeID::roseTerminal},
        {"iceBlue", KelvarThemeID::iceBlue},       {"IceBlue", KelvarThemeID::graphiteLime},
        {"Ice Blue", KelvarThemeID::graphiteLime}, {"", KelvarThemeID::graphiteLime},
    };
    for (const Case& c : cases) {
        // Without this the first row, which stores nothing, could meet a value left by an earlier
        // test.
        clearPreference();
        QSettings settings;
        if (c.stored) settings.setValue(KelvarThemeStore::themePreferenceKey, c.stored);
        EXPECT_EQ(KelvarThemeStore::storedThemeID(settings), c.expected)
            << (c.stored ? c.stored : "(nothing)");
    }
    clearPreference();
}

TEST_F(ThemeStoreTest, EveryAssignmentPersistsButOnlyAChangeNotifies) {
    clearPreference();
    // The first argument turns saving on; the second is the starting theme.
    KelvarThemeStore store(true, KelvarThemeID::graphiteLime);
    // Creating a store writes nothing.
    EXPECT_TRUE(storedPreference().isEmpty());
    QSignalSpy changes(&store, &KelvarThemeStore::selectedThemeIDChanged);

    // Assigning the theme already selected still writes it, so the preference becomes explicit,
    // but it sends no signal.
    store.setSelectedThemeID(KelvarThemeID::graphiteLime);
    EXPECT_EQ(storedPreference(), "graphiteLime");
    EXPECT_EQ(changes.count(), 0);

    store.setSelectedThemeID(KelvarThemeID::iceBlue);
    EXPECT_EQ(store.selectedThemeID(), KelvarThemeID::iceBlue);
    EXPECT_EQ(&store.palette(), &KelvarPalette::iceBlue());
    EXPECT_EQ(storedPreference(), "iceBlue");
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<KelvarThemeID>(), KelvarThemeID::iceBlue);
    // The next run starts where this one left off.
    EXPECT_EQ(KelvarThemeStore::storedThemeID(QSettings()), KelvarThemeID::iceBlue);
    clearPreference();
}

TEST_F(ThemeStoreTest, AStoreThatIsNotPersistentWritesNothing) {
    clearPreference();
    KelvarThemeStore store(false, KelvarThemeID::graphiteLime);
    QSignalSpy changes(&store, &KelvarThemeStore::selectedThemeIDChanged);
    store.setSelectedThemeID(KelvarThemeID::midnightNeon);
    // Even the explicit call to save does nothing when saving is off, while the change signal
    // above was still sent.
    store.persistSelectedTheme();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(storedPreference().isEmpty());
}

TEST_F(ThemeStoreTest, WidgetsReadTheirWindowsTheme) {
    KelvarThemeStore store(false, KelvarThemeID::iceBlue);
    QWidget themed;
    // Declared after the store and the window, so it is destroyed before both.
    KelvarThemeContainer container(&themed, store);
    auto* child = new QWidget(&themed);
    // A dialog opened from a themed window follows it.
    auto* dialog = new QDialog(child);
    QWidget outside;

    // Palettes are shared instances, so equal addresses prove the same theme.
    EXPECT_EQ(&kelvarTheme(child), &KelvarPalette::iceBlue());
    EXPECT_EQ(&kelvarTheme(dialog), &KelvarPalette::iceBlue());
    EXPECT_EQ(KelvarThemeContainer::of(child), &container);
    // Outside every themed window, and without a widget, the default theme.
    EXPECT_EQ(&kelvarTheme(&outside), &KelvarPalette::graphiteLime());
    EXPECT_EQ(&kelvarTheme(nullptr), &KelvarPalette::graphiteLime());

    store.setSelectedThemeID(KelvarThemeID::roseTerminal);
    EXPECT_EQ(&kelvarTheme(child), &KelvarPalette::roseTerminal());
    EXPECT_EQ(&kelvarTheme(&outside), &KelvarPalette::graphiteLime());
}

TEST_F(ThemeStoreTest, TheWindowTintIsTheActiveControlColour) {
    KelvarThemeStore store(false, KelvarThemeID::roseTerminal);
    QWidget window;
    KelvarThemeContainer container(&window, store);
    // The tint arrives as the Highlight role of the window's own QPalette: for roseTerminal that
    // is controlActive, 0xFF8A7A at 0.96.
    const QColor tint = window.palette().color(QPalette::Highlight);
    EXPECT_EQ(tint.rgb(), QColor(0xFF, 0x8A, 0x7A).rgb());
    EXPECT_NEAR(tint.alphaF(), 0.96, 1.0 / 65535);
    store.setSelectedThemeID(KelvarThemeID::iceBlue);
    EXPECT_EQ(window.palette().color(QPalette::Highlight).rgb(), QColor(0x53, 0xD6, 0xFF).rgb());
}

// Paints the accent it reads when it paints, as every themed widget does.
class AccentSwatch : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A colour kept in a member would stay the old one after a theme change; looked up here, it
    // needs only a repaint.
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), kelvarTheme(this).frenchBlue);
    }
};

TEST_F(ThemeStoreTest, AThemeChangeRepaintsTheWindow) {
    KelvarThemeStore store(false, KelvarThemeID::midnightNeon);
    QWidget window;
    window.resize(40, 40);
    auto* swatch = new AccentSwatch(&window);
    // The swatch covers 10 to 29 in both directions, so (20, 20) lies on it and (2, 2) on the bare
    // window.
    swatch->setGeometry(10, 10, 20, 20);
    KelvarThemeContainer container(&window, store);

    const QImage before = window.grab().toImage();
    store.setSelectedThemeID(KelvarThemeID::graphiteLime);
    const QImage after = window.grab().toImage();
    EXPECT_EQ(before.pixelColor(20, 20).rgb(), QColor(0xFF, 0x4F, 0xC3).rgb());
    EXPECT_EQ(after.pixelColor(20, 20).rgb(), QColor(0xC6, 0xFF, 0x31).rgb());
    // The window's own background changes too: #040406 to #050604.
    EXPECT_NE(before.pixelColor(2, 2), after.pixelColor(2, 2));
}

TEST_F(ThemeStoreTest, BoundLabelsFollowTheirWindowsTheme) {
    KelvarThemeStore store(false, KelvarThemeID::iceBlue);
    QWidget window;
    // Made before it joins a themed window, as inspector views make their labels.
    QLabel* caption = makeKelvarCaption("Crop", &KelvarPalette::textSecondary, &window);
    // With no container yet, the label takes the default theme's colour.
    EXPECT_EQ(caption->palette().color(QPalette::WindowText),
              KelvarPalette::graphiteLime().textSecondary);
    KelvarThemeContainer container(&window, store);
    window.show();
    EXPECT_EQ(caption->palette().color(QPalette::WindowText),
              KelvarPalette::iceBlue().textSecondary);
    store.setSelectedThemeID(KelvarThemeID::roseTerminal);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText),
              KelvarPalette::roseTerminal().textSecondary);
    // Binding again replaces both field and opacity and applies at once in the theme now selected,
    // without waiting for another change.
    bindKelvarLabelColor(caption, &KelvarPalette::warning, 0.5);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText),
              kelvarColorAtOpacity(KelvarPalette::roseTerminal().warning, 0.5));
}

}  // namespace
}  // namespace vexelo
