/*
 * Puts the kit's controls into one window in various states, renders them under each theme and
 * judges the pictures by their pixels. Gallery creates the controls and records them by name; the
 * test changes the theme through the store, grabs the recorded controls and collects the images
 * under those names. Counting colours catches blank drawings, and comparing the first and last
 * image of a name shows that the theme reached the control. The store is created before the
 * gallery and so is destroyed after it.
 */
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "../UITestApplication.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonGroup.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/VexelBrandMark.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace {

using KitGallery = UITest;

// Delivers an enter event straight to the widget, so a hovered state can be drawn without moving
// the real pointer. The handler has run by the time sendEvent returns.
void hoverOver(QWidget* widget) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(widget, &enter);
}

// Sets the text colour on the label itself, so it stays light grey instead of following the
// window's palette.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(200, 200, 200));
    label->setPalette(palette);
    return label;
}

// Every control of the kit in its main states, on one themed window.
struct Gallery {
    QWidget window;
    // Holds plain pointers; the widgets belong to the window. Names must be unique because the
    // test groups the images by them: a repeated name would mix two controls, and the first image
    // would be compared with the last one of a different control.
    std::vector<std::pair<QString, QWidget*>> controls;

    explicit Gallery(KelvarThemeStore& store) {
        window.resize(900, 760);
        auto* grid = new QGridLayout(&window);
        grid->setContentsMargins(16, 16, 16, 16);
        grid->setHorizontalSpacing(18);
        grid->setVerticalSpacing(10);
        int row = 0;
        // Places a control in the current row and records it for the test. Only column 1 gets a
        // caption, so "slider" lands in row 0 with its caption in column 0, and "slider disabled"
        // goes beside it in column 2 without one. The row is captured by reference, and the caller
        // must advance it with ++row before the next line, or two controls would share a cell.
        const auto add = [&](const QString& name, QWidget* control, int column = 1) {
            if (column == 1) grid->addWidget(caption(name, &window), row, 0);
            grid->addWidget(control, row, column);
            controls.emplace_back(name, control);
        };
        auto* slider = new KelvarSlider(0, 100, KelvarControlSize::small, &window);
        slider->setValue(35);
        add("slider", slider);
        auto* disabledSlider = new KelvarSlider(0, 100, KelvarControlSize::small, &window);
        disabledSlider->setValue(70);
        disabledSlider->setEnabled(false);
        add("slider disabled", disabledSlider, 2);
        ++row;

        auto* slideOff =
            new KelvarPhysicalSlideToggle(KelvarPhysicalSlideToggle::Size::regular, &window);
        add("slide toggle off", slideOff);
        auto* slideOn =
            new KelvarPhysicalSlideToggle(KelvarPhysicalSlideToggle::Size::large, &window);
        slideOn->setOn(true);
        add("slide toggle on", slideOn, 2);
        ++row;
        auto* slideDisabled =
            new KelvarPhysicalSlideToggle(KelvarPhysicalSlideToggle::Size::small, &window);
        slideDisabled->setOn(true);
        slideDisabled->setEnabled(false);
        add("slide toggle disabled", slideDisabled);
        ++row;

        auto* keyOff = new KelvarPhysicalToggle("Stroke", "square.on.square",
                                                KelvarPhysicalControlSize::regular, false, &window);
        add("toggle off", keyOff);
        auto* keyOn = new KelvarPhysicalToggle("Shadow", "drop.shadow",
                                               KelvarPhysicalControlSize::regular, false, &window);
        keyOn->setOn(true);
        add("toggle on", keyOn, 2);
        ++row;
        auto* keyIcon =
            new KelvarPhysicalToggle({}, "eye", KelvarPhysicalControlSize::small, false, &window);
        keyIcon->setOn(true);
        keyIcon->setEnabled(false);
        add("toggle icon disabled", keyIcon);
        auto* keyHover = new KelvarPhysicalToggle("Camera", "camera",
                                                  KelvarPhysicalControlSize::small, false, &window);
        add("toggle hovered", keyHover, 2);
        hoverOver(keyHover);
        ++row;

        auto* fill = new KelvarPhysicalSegmentedPicker(
            {{"Linear", {}, {}}, {"Radial", {}, {}}, {"Angular", {}, {}}},
            KelvarPhysicalSegmentedPicker::LayoutPreset::fill, 34, 2, 8, &window);
        fill->setSelectedIndex(1);
        fill->setMinimumWidth(300);
        add("picker fill", fill);
        auto* scroll = new KelvarPhysicalSegmentedPicker(
            {{"50 Hz", {}, {}},
             {"60 Hz", {}, {}},
             {"100 Hz", {}, {}},
             {"120 Hz", {}, {}},
             {"Off", {}, {}},
             {"Auto", {}, {}}},
            KelvarPhysicalSegmentedPicker::LayoutPreset::scrollable, 30, 2, 10, &window);
        scroll->setSelectedIndex(3);
        // A fixed width keeps the grid from widening the picker to suit its six segments. The
        // index set above counts from zero, so 3 selects "120 Hz".
        scroll->setFixedWidth(240);
        add("picker scrollable", scroll, 2);
        ++row;
        auto* disabledPicker = new KelvarPhysicalSegmentedPicker(
            {{"Screen", {}, "rectangle.dashed"}, {"Camera", {}, "camera"}},
            KelvarPhysicalSegmentedPicker::LayoutPreset::fill, 28, 2, 8, &window);
        disabledPicker->setSelectedIndex(0);
        disabledPicker->setEnabled(false);
        add("picker disabled", disabledPicker);
        auto* hoverPicker = new KelvarPhysicalSegmentedPicker(
            {{"In", {}, {}}, {"Out", {}, {}}, {"Both", {}, {}}},
            KelvarPhysicalSegmentedPicker::LayoutPreset::fill, 32, 2, 8, &window);
        hoverPicker->setSelectedIndex(0);
        // Segment 0 is the selected one and segment 2 is not, so both kinds receive a hover; no
        // leave event is sent after either.
        hoverOver(hoverPicker->segment(0));
        hoverOver(hoverPicker->segment(2));
        add("picker hovered", hoverPicker, 2);
        ++row;

        auto* group = new KelvarPhysicalButtonGroup(
            {{{}, "arrow.counterclockwise", "Undo", {}}, {"Play", {}, {}, {}}, {"Out", {}, {}, {}}},
            36, &window);
        // Indices count from zero: "Play" becomes active, "Out" is disabled and the undo button
        // keeps its initial state, so one picture covers three states.
        group->setActive(1, true);
        group->setOptionEnabled(2, false);
        group->setMinimumWidth(240);
        add("button group", group);
        ++row;

        auto* physical = new QPushButton("New Recording", &window);
        applyKelvarPhysicalButtonLook(physical, KelvarPhysicalControlSize::large, true, 48.0);
        add("physical active", physical);
        auto* plain = new QPushButton("Open Project", &window);
        applyKelvarPhysicalButtonLook(plain, KelvarPhysicalControlSize::regular, false);
        add("physical", plain, 2);
        ++row;

        auto* primary = new QPushButton("Export", &window);
        applyKelvarPrimaryButtonLook(primary);
        add("primary", primary);
        auto* secondary = new QPushButton("Cancel", &window);
        applyKelvarSecondaryButtonLook(secondary);
        add("secondary", secondary, 2);
        ++row;
        auto* icon = new QPushButton(&window);
        // The symbol is named through a dynamic property, set before the look is applied so that
        // it is already there whenever the look reads it.
        icon->setProperty("systemImage", QStringLiteral("trash"));
        applyKelvarIconButtonLook(icon);
        add("icon", icon);
        auto* disabledPrimary = new QPushButton("Disabled", &window);
        applyKelvarPrimaryButtonLook(disabledPrimary);
        disabledPrimary->setEnabled(false);
        add("primary disabled", disabledPrimary, 2);
        ++row;

        auto* panel = new KelvarPanel(12, &window);
        auto* panelRow = new QHBoxLayout(panel);
        panelRow->setContentsMargins(18, 12, 18, 20);
        panelRow->addWidget(new KelvarChip("Recording", true, panel));
        panelRow->addWidget(new KelvarChip("Idle", false, panel));
        auto* reset = new ResetButton(panel);
        panelRow->addWidget(reset);
        panel->setMinimumSize(260, 70);
        // Only the panel is recorded, so the chips and the reset button are drawn as part of its
        // picture and have no colour check of their own.
        add("panel, chips, reset", panel);
        auto* switches = new QWidget(&window);
        auto* switchRow = new QHBoxLayout(switches);
        auto* switchOff = new KelvarSwitchToggle("Countdown", switches);
        auto* switchOn = new KelvarSwitchToggle("Webcam", switches);
        // The other switch stays as constructed, so the one recorded picture shows both states
        // side by side.
        switchOn->setOn(true);
        switchRow->addWidget(switchOff);
        switchRow->addWidget(switchOn);
        add("switches", switches, 2);
        ++row;

        add("brand", new VexelToolbarBrand("Vexelo", 20, &window));
        // The text colour is looked up here, with no widget given and before the theme container
        // below exists.
        add("logo", new VexelLogoMark(116, kelvarTheme(nullptr).textPrimary, &window), 2);
        ++row;
        auto* symbols = new QWidget(&window);
        auto* symbolRow = new QHBoxLayout(symbols);
        // Reads the resource folder instead of a fixed list, so a symbol added there is drawn
        // without a change here. The last four characters are cut off to get the symbol's name, as
        // "eye.svg" would become "eye", so entries need a dot and a three-letter extension.
        for (const QString& name : QDir(":/kelvar/symbols").entryList()) {
            auto* picture = new QLabel(symbols);
            picture->setPixmap(kelvarSymbolIcon(name.chopped(4), Qt::white, 22).pixmap(22, 22));
            symbolRow->addWidget(picture);
        }
        add("symbols", symbols);
        ++row;
        // By now row is one past the last used row; this empty row takes the spare height, so the
        // controls are not spread apart.
        grid->setRowStretch(row, 1);
        // This is the link between the store and the window: the test changes the theme only in
        // the store and relies on the change arriving at the controls from there.
        new KelvarThemeContainer(&window, store);
        // Must be set before show() to have effect. On the offscreen platform the window still
        // counts as shown and is laid out, without being put on a screen; elsewhere it really
        // appears.
        window.setAttribute(Qt::WA_DontShowOnScreen,
                            qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen");
        window.show();
    }
};

// Counts the different pixel values, alpha included, so one colour at two opacities counts twice.
// A flat rectangle gives 1 and an empty image 0.
int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 1)
        for (int x = 0; x < image.width(); x += 1) colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Renders every control in every theme. Each drawing must show a picture (not a blank or flat
// rectangle) and the themed ones must change with the theme. With VEXELO_KIT_GALLERY set to a
// folder, the windows are also written there as PNGs to look at.
TEST_F(KitGallery, EveryControlDrawsInEveryTheme) {
    KelvarThemeStore store(false, KelvarThemeID::midnightNeon);
    Gallery gallery(store);
    const QString folder = qEnvironmentVariable("VEXELO_KIT_GALLERY");
    // Images are appended in the order of allKelvarThemeIDs, so front() and back() below belong to
    // its first and last theme. That order decides which two themes are compared.
    std::map<QString, std::vector<QImage>> shots;
    for (KelvarThemeID id : allKelvarThemeIDs) {
        store.setSelectedThemeID(id);
        // Lets queued style changes and layout requests run before the grab, so that the pictures
        // show the theme just selected.
        QApplication::processEvents();
        if (!folder.isEmpty()) {
            // Creates missing parent folders too and accepts an existing one. The files are only
            // for viewing: whether they are written has no bearing on the test's result.
            QDir().mkpath(folder);
            gallery.window.grab().save(folder + "/gallery-" + kelvarThemeRawValue(id) + ".png");
        }
        for (const auto& [name, control] : gallery.controls) {
            const QImage image = control->grab().toImage();
            // A plain fill with a one-colour border has only 2 colours, while smoothed text and
            // curves add many shades. A miss is reported with its control and theme, and the loop
            // carries on.
            EXPECT_GT(distinctColours(image), 8)
                << name.toStdString() << " in " << kelvarThemeRawValue(id).toStdString();
            shots[name].push_back(image);
        }
    }
    // The well of the picker and the group keep fixed greys, but their keys are themed: every
    // control looks different in midnightNeon and iceBlue.
    for (const auto& [name, images] : shots)
        EXPECT_NE(images.front(), images.back()) << name.toStdString();
}

}  // namespace
}  // namespace vexelo
