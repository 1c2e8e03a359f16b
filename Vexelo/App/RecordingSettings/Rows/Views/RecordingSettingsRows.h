#pragma once

// The pieces the settings tabs are made of: captions, switch and slider rows, the boxed feature
// row, the integration card's frame, status chips, buttons and boxes rebuilt when what they list
// changes. Each piece registers what it must redraw in the content's refresh list, so a change
// of the window's state updates the open tab in place.

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"
#include "Vexelo/UI/Kit/MiddleElidedLabel.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

class KelvarChip;
class KelvarPhysicalSlideToggle;
class KelvarSlider;

// What one tab's content refreshes after a change.
using SettingsRefreshList = std::vector<std::function<void()>>;

enum class SettingsFont {
    caption,
    captionMedium,
    captionSemibold,
    caption2,
    caption2Medium,
    caption2Semibold,
    caption2Bold,
    subheadlineSemibold,
    headline,
    monospacedCaption,
    monospacedCaption2
};
QFont settingsFont(SettingsFont font);

// A label in a font and a palette colour; `wraps` lays it out at its full height.
QLabel* settingsLabel(const QString& text, SettingsFont font, QColor KelvarPalette::*color,
                      bool wraps = false, QWidget* parent = nullptr);
// The same whose text (and colour) follow the state.
QLabel* settingsLiveLabel(SettingsRefreshList& refresh, SettingsFont font,
                          std::function<QString()> text,
                          std::function<QColor KelvarPalette::*()> color, bool wraps,
                          QWidget* parent = nullptr);
// An integration card's wrapped caption, and its title.
QLabel* settingsCaption(const QString& text,
                        QColor KelvarPalette::*color = &KelvarPalette::textSecondary);
QLabel* settingsCardTitle(const QString& text);
// A message line: a warning in the warning colour, else in the secondary colour; empty without.
QLabel* settingsMessageLabel(SettingsRefreshList& refresh,
                             std::function<std::optional<SettingsMessageLine>()> line);

// The slide switch of every row, bound to a value: it shows `get` and writes through `set`.
KelvarPhysicalSlideToggle* settingsSwitch(SettingsRefreshList& refresh, const QString& title,
                                          std::function<bool()> get, std::function<void(bool)> set,
                                          QWidget* parent);

// Title and switch, nothing between; the row keeps its natural width.
QWidget* settingsToggleRow(SettingsRefreshList& refresh, const QString& title,
                           std::function<bool()> get, std::function<void(bool)> set,
                           QWidget* parent = nullptr);
// Symbol, title, at least 8 points of space, switch.
QWidget* settingsSymbolToggleRow(SettingsRefreshList& refresh, const QString& symbol,
                                 const QString& title, std::function<bool()> get,
                                 std::function<void(bool)> set, QWidget* parent = nullptr);
// A caption over a slider the caller made.
QWidget* settingsSliderRow(const QString& title, QWidget* slider, QWidget* parent = nullptr);

// The boxed switch with an explanation; its box is lit while the value is on.
class SettingsFeatureToggleRow : public QFrame {
public:
    SettingsFeatureToggleRow(SettingsRefreshList& refresh, const QString& title,
                             const QString& explanation, const QString& symbol,
                             std::function<bool()> get, std::function<void(bool)> set,
                             QWidget* parent = nullptr);
    bool isLit() const { return m_lit; }
    KelvarPhysicalSlideToggle* toggle() const { return m_toggle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KelvarPhysicalSlideToggle* m_toggle = nullptr;
    bool m_lit = false;
};

// The rounded card of the setup, the performance tab and the integration panels.
class SettingsCardFrame : public QFrame {
public:
    // Content spacing and padding as the caller's Part gives them.
    explicit SettingsCardFrame(int spacing = 12, int padding = 12, QWidget* parent = nullptr);
    QVBoxLayout* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_content;
};

// A chip whose text and light follow the state.
KelvarChip* settingsLiveChip(SettingsRefreshList& refresh,
                             std::function<std::pair<QString, bool>()> chip,
                             QWidget* parent = nullptr);

// A small physical button with a symbol; its title, symbol, light and enabling may follow the
// state (an empty function keeps the initial one).
struct SettingsButtonLook {
    QString title;
    QString symbol;
    bool active = false;
    bool enabled = true;
};
QPushButton* settingsButton(SettingsRefreshList& refresh, std::function<SettingsButtonLook()> look,
                            const QString& help, std::function<void()> action,
                            QWidget* parent = nullptr);

// A box whose children are built anew when `signature` changes; the children's own refreshes
// run on every refresh.
class SettingsRebuildingBox : public QWidget {
public:
    using Build = std::function<void(QVBoxLayout* into, SettingsRefreshList& refresh)>;
    SettingsRebuildingBox(SettingsRefreshList& refresh, int spacing,
                          std::function<std::string()> signature, Build build,
                          QWidget* parent = nullptr);

private:
    void update();
    QVBoxLayout* m_layout;
    std::function<std::string()> m_signature;
    Build m_build;
    std::string m_builtSignature;
    bool m_built = false;
    SettingsRefreshList m_children;
};

// One line of text shortened in the middle when it does not fit (paths), in a settings font.
MiddleElidedLabel* settingsMiddleElidedLabel(const QString& text, SettingsFont font,
                                             QColor KelvarPalette::*color);

// A thin rule in the separator colour at 35 %.
class SettingsDivider : public QWidget {
public:
    SettingsDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Horizontal row helper: the widgets in order, `spacing` apart, centred vertically.
QWidget* settingsHRow(std::vector<QWidget*> widgets, int spacing, bool stretchAtEnd,
                      QWidget* parent = nullptr);

}  // namespace vexelo
