/*
 * Builds the labels, switches, buttons and boxes of the settings tabs and keeps them in step with
 * the window's state. The builders that follow the state show the current value at once and then
 * push a closure onto the caller's SettingsRefreshList, so running that list brings the open tab
 * up to date without rebuilding it. Values travel one way through `get`, `text` or `look`
 * functions, and user input goes back through `set` or `action`. The closures hold plain widget
 * pointers, so a list must not be run once its widgets are gone. SettingsRebuildingBox therefore
 * keeps a separate list for children it replaces.
 */
#include "Vexelo/App/RecordingSettings/Rows/Views/RecordingSettingsRows.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Strokes are centred on their path, so the box is inset by half the line width to keep the border
// inside the widget. With a width of 1.0 and a rect 100 wide, the path runs from 0.5 to 99.5 and
// the stroke covers 0 to 100.
void fillRoundedBox(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                    const QColor& secondFill, const QColor& stroke, double lineWidth) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, fill);
    // An invalid QColor means there is no second layer; a valid one is laid over the first, so two
    // translucent fills blend.
    if (secondFill.isValid()) painter.fillPath(path, secondFill);
    painter.setPen(QPen(stroke, lineWidth));
    painter.drawPath(path);
}

// A symbol drawn in one palette colour, redrawn when the theme changes.
class SettingsSymbolLabel : public QWidget {
public:
    // The colour is kept as a pointer to a palette member, not as a QColor, so painting looks it
    // up in the theme in force at that moment.
    SettingsSymbolLabel(QString symbol, QColor KelvarPalette::*color, int side, QWidget* parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_color(color) {
        setFixedWidth(side);
        setMinimumHeight(14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The symbol is a centred square of at most 14 points. In a label 18 wide and 14 high it
        // starts at x = (18 - 14) / 2 = 2 and y = 0.
        const double side = std::min(14.0, double(height()));
        paintKelvarSymbol(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                          m_symbol, kelvarTheme(this).*m_color);
    }

private:
    QString m_symbol;
    QColor KelvarPalette::*m_color;
};

}  // namespace

// Starts from the application's font, so the family follows it and only size and weight are set
// here. The monospaced cases take the system's fixed-pitch font instead and keep its weight.
QFont settingsFont(SettingsFont font) {
    QFont f = QApplication::font();
    // Changes the outer `f` through the reference and returns a copy of it; since one case runs
    // per call, no setting carries over into another.
    auto sized = [&f](int points, QFont::Weight weight) {
        f.setPointSize(points);
        f.setWeight(weight);
        return f;
    };
    switch (font) {
        case SettingsFont::caption:
            return sized(9, QFont::Normal);
        case SettingsFont::captionMedium:
            return sized(9, QFont::Medium);
        case SettingsFont::captionSemibold:
            return sized(9, QFont::DemiBold);
        case SettingsFont::caption2:
            return sized(8, QFont::Normal);
        case SettingsFont::caption2Medium:
            return sized(8, QFont::Medium);
        case SettingsFont::caption2Semibold:
            return sized(8, QFont::DemiBold);
        case SettingsFont::caption2Bold:
            return sized(8, QFont::Bold);
        case SettingsFont::subheadlineSemibold:
            return sized(10, QFont::DemiBold);
        case SettingsFont::headline:
            return sized(11, QFont::DemiBold);
        case SettingsFont::monospacedCaption:
        case SettingsFont::monospacedCaption2: {
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPointSize(font == SettingsFont::monospacedCaption ? 9 : 8);
            return mono;
        }
    }
    return f;
}

QLabel* settingsLabel(const QString& text, SettingsFont font, QColor KelvarPalette::*color,
                      bool wraps, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(settingsFont(font));
    label->setWordWrap(wraps);
    bindKelvarLabelColor(label, color);
    return label;
}

// `text` and `color` are kept and called again on each refresh, so whatever they capture must live
// as long as the label and the list.
QLabel* settingsLiveLabel(SettingsRefreshList& refresh, SettingsFont font,
                          std::function<QString()> text,
                          std::function<QColor KelvarPalette::*()> color, bool wraps,
                          QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(settingsFont(font));
    label->setWordWrap(wraps);
    bindKelvarLabelColor(label, [label, color](const KelvarPalette& theme) {
        Q_UNUSED(label);
        return theme.*color();
    });
    auto update = [label, text, color] {
        const QString value = text();
        // Setting the text only when it differs spares the label a new layout on refreshes that
        // change nothing.
        if (label->text() != value) label->setText(value);
        // An empty text hides the label, so the layout leaves no gap for it; it comes back with
        // the next refresh that yields text.
        label->setVisible(!value.isEmpty());
        // The colour is looked up here as well because `color` may pick another palette member
        // after a change of state, with no change of theme.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kelvarTheme(label).*color());
        label->setPalette(palette);
    };
    update();
    refresh.push_back(update);
    return label;
}

QLabel* settingsCaption(const QString& text, QColor KelvarPalette::*color) {
    return settingsLabel(text, SettingsFont::caption, color, true);
}

QLabel* settingsCardTitle(const QString& text) {
    return settingsLabel(text, SettingsFont::captionSemibold, &KelvarPalette::textPrimary);
}

// `line` is asked once for the text and once more for the colour, so it should be cheap and free
// of side effects. Without a line the text is empty, which hides the label, and the colour falls
// back to the secondary one.
QLabel* settingsMessageLabel(SettingsRefreshList& refresh,
                             std::function<std::optional<SettingsMessageLine>()> line) {
    return settingsLiveLabel(
        refresh, SettingsFont::caption,
        [line] {
            const auto now = line();
            return now ? QString::fromStdString(now->text) : QString();
        },
        [line] {
            const auto now = line();
            return now && now->isWarning ? &KelvarPalette::warning : &KelvarPalette::textSecondary;
        },
        true);
}

KelvarPhysicalSlideToggle* settingsSwitch(SettingsRefreshList& refresh, const QString& title,
                                          std::function<bool()> get, std::function<void(bool)> set,
                                          QWidget* parent) {
    auto* toggle = new KelvarPhysicalSlideToggle(KelvarPhysicalSlideToggle::Size::regular, parent);
    toggle->setAccessibleName(title);
    // Set before the signal is connected, so showing the initial value does not write it back
    // through `set`.
    toggle->setOn(get());
    // Every way of flipping it (a click, a key, an assistive tool's toggle action, which emits no
    // click) goes to the model, and the model decides: a refused change shows its value again.
    QObject::connect(toggle, &QAbstractButton::toggled, toggle, [toggle, set, get](bool on) {
        set(on);
        toggle->setOn(get());
    });
    // Picks up changes made elsewhere, such as by another control on the same value; a switch that
    // already agrees is left alone.
    refresh.push_back([toggle, get] {
        if (toggle->isOn() != get()) toggle->setOn(get());
    });
    return toggle;
}

QWidget* settingsToggleRow(SettingsRefreshList& refresh, const QString& title,
                           std::function<bool()> get, std::function<void(bool)> set,
                           QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(settingsLabel(title, SettingsFont::subheadlineSemibold,
                                    &KelvarPalette::textPrimary, false, row));
    layout->addWidget(settingsSwitch(refresh, title, std::move(get), std::move(set), row));
    // The trailing stretch takes the spare width, which keeps the switch next to its title instead
    // of at the far edge.
    layout->addStretch();
    return row;
}

QWidget* settingsSymbolToggleRow(SettingsRefreshList& refresh, const QString& symbol,
                                 const QString& title, std::function<bool()> get,
                                 std::function<void(bool)> set, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SettingsSymbolLabel(symbol, &KelvarPalette::textSecondary, 18, row));
    auto* label = settingsLabel(title, SettingsFont::subheadlineSemibold,
                                &KelvarPalette::textPrimary, false, row);
    // The title takes all the spare width, so the switch sits at the right edge and the switches
    // of stacked rows line up.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(label, 1);
    layout->addSpacing(8);
    layout->addWidget(settingsSwitch(refresh, title, std::move(get), std::move(set), row));
    return row;
}

QWidget* settingsSliderRow(const QString& title, QWidget* slider, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(settingsLabel(title, SettingsFont::captionSemibold,
                                    &KelvarPalette::textSecondary, false, row));
    // The row becomes the slider's parent and so deletes it; the caller must not delete it
    // separately. The visible title doubles as the name assistive tools read.
    slider->setParent(row);
    slider->setAccessibleName(title);
    layout->addWidget(slider);
    return row;
}

SettingsFeatureToggleRow::SettingsFeatureToggleRow(SettingsRefreshList& refresh,
                                                   const QString& title, const QString& explanation,
                                                   const QString& symbol, std::function<bool()> get,
                                                   std::function<void(bool)> set, QWidget* parent)
    : QFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    // `get` is copied rather than moved because it is needed again below for the box's light.
    layout->addWidget(settingsSymbolToggleRow(refresh, symbol, title, get, std::move(set), this));
    auto* text = settingsLabel(explanation, SettingsFont::caption, &KelvarPalette::textSecondary,
                               true, this);
    // The indent of 26 is the symbol's width of 18 plus the row's spacing of 8, so the explanation
    // starts under the title. Change it together with settingsSymbolToggleRow.
    text->setContentsMargins(26, 0, 0, 0);
    layout->addWidget(text);
    // The search goes through nested children, and the switch row added above is already parented
    // to this frame. It has to come after that call, or there would be no switch to find.
    m_toggle = findChild<KelvarPhysicalSlideToggle*>();
    m_lit = get();
    // `m_lit` is what paintEvent reads, so the box changes its light when the refresh list runs,
    // and repaints only if the value differs.
    refresh.push_back([this, get] {
        if (m_lit == get()) return;
        m_lit = get();
        update();
    });
}

void SettingsFeatureToggleRow::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    fillRoundedBox(
        painter, rect(), 10,
        kelvarColorAtOpacity(m_lit ? theme.controlActiveSoft : theme.surfacePrimary,
                             m_lit ? 0.18 : 0.16),
        QColor(),
        kelvarColorAtOpacity(m_lit ? theme.focusRing : theme.separator, m_lit ? 0.22 : 0.16), 0.75);
}

SettingsCardFrame::SettingsCardFrame(int spacing, int padding, QWidget* parent) : QFrame(parent) {
    m_content = new QVBoxLayout(this);
    m_content->setContentsMargins(padding, padding, padding, padding);
    m_content->setSpacing(spacing);
}

void SettingsCardFrame::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    fillRoundedBox(painter, rect(), 10, kelvarColorAtOpacity(theme.surfaceSecondary, 0.24),
                   kelvarColorAtOpacity(theme.surfacePrimary, 0.12),
                   kelvarColorAtOpacity(theme.separator, 0.32), 1.0);
}

KelvarChip* settingsLiveChip(SettingsRefreshList& refresh,
                             std::function<std::pair<QString, bool>()> chip, QWidget* parent) {
    const auto [text, active] = chip();
    auto* label = new KelvarChip(text, active, parent);
    label->setFont(settingsFont(SettingsFont::captionMedium));
    // A new text may need another width, so the chip also tells its layout that its size hint has
    // changed. Text and light are compared separately, and an unchanged chip is not touched.
    refresh.push_back([label, chip] {
        const auto [now, lit] = chip();
        if (label->text() != now) {
            label->setText(now);
            label->updateGeometry();
        }
        if (label->isActive() != lit) label->setActive(lit);
    });
    return label;
}

QPushButton* settingsButton(SettingsRefreshList& refresh, std::function<SettingsButtonLook()> look,
                            const QString& help, std::function<void()> action, QWidget* parent) {
    auto* button = new QPushButton(parent);
    // One closure serves both the first look and each later refresh, so the two cannot drift
    // apart.
    auto apply = [button, look] {
        const SettingsButtonLook now = look();
        if (button->text() != now.title) {
            button->setText(now.title);
            button->setAccessibleName(now.title);
        }
        button->setProperty("systemImage", now.symbol);
        // On a new button the property is not set yet, so the look is applied even when `active`
        // is false and nothing seems to have changed. Later refreshes apply it only when the light
        // flips.
        if (isKelvarButtonActive(button) != now.active ||
            !button->property("kelvarActive").isValid())
            applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::small, now.active);
        button->setEnabled(now.enabled);
        button->update();
    };
    apply();
    if (!help.isEmpty()) kelvarTooltip(button, help);
    QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
    refresh.push_back(apply);
    return button;
}

SettingsRebuildingBox::SettingsRebuildingBox(SettingsRefreshList& refresh, int spacing,
                                             std::function<std::string()> signature, Build build,
                                             QWidget* parent)
    : QWidget(parent), m_signature(std::move(signature)), m_build(std::move(build)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    // Inside this class `update` is the method below, which hides QWidget::update; this call
    // builds the children, it does not ask for a repaint.
    update();
    refresh.push_back([this] { update(); });
}

void SettingsRebuildingBox::update() {
    const std::string now = m_signature();
    // `m_built` forces the first build even when the first signature is empty, since an empty
    // `m_builtSignature` would otherwise look like a match.
    if (!m_built || now != m_builtSignature) {
        m_built = true;
        m_builtSignature = now;
        // The old refreshes point at the widgets removed below, so they are dropped first.
        m_children.clear();
        while (QLayoutItem* item = m_layout->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                // Deletion waits for the event loop, because a rebuild may start from a signal of
                // one of these very widgets. Hiding them keeps the old children from showing until
                // then.
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        m_build(m_layout, m_children);
        // Children just built already show the current state, so their refreshes wait for the next
        // run.
        return;
    }
    for (const auto& child : m_children) child();
}

MiddleElidedLabel* settingsMiddleElidedLabel(const QString& text, SettingsFont font,
                                             QColor KelvarPalette::*color) {
    auto* label = new MiddleElidedLabel;
    label->setFont(settingsFont(font));
    bindKelvarLabelColor(label, color);
    label->setAccessibleName(text);
    // The horizontal size hint is ignored, so a long path is shortened to the width available
    // instead of widening the tab. Assistive tools still get the full text through the accessible
    // name.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setFullText(text);
    return label;
}

void SettingsDivider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), kelvarColorAtOpacity(kelvarTheme(this).separator, 0.35));
}

QWidget* settingsHRow(std::vector<QWidget*> widgets, int spacing, bool stretchAtEnd,
                      QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // The row takes over each widget as its parent; the entries must not be null.
    for (QWidget* widget : widgets) {
        widget->setParent(row);
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    }
    if (stretchAtEnd) layout->addStretch();
    return row;
}

}  // namespace vexelo
