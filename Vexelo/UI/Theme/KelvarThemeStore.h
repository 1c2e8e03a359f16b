#pragma once

// The selected theme and where windows read it.
//
// KelvarThemeStore holds the selection; the shared store is read from and saved to the
// "Vexel.Appearance.ThemeID" preference. A window joins a store through KelvarThemeContainer,
// which gives it the theme's tint and dark scheme and repaints everything in it when the
// selection changes. Widgets read the palette with kelvarTheme(this) when they paint.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>

#include "Vexelo/UI/Theme/KelvarPalette.h"

class QLabel;
class QSettings;
class QWidget;

namespace vexelo {

class KelvarThemeStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* themePreferenceKey = "Vexel.Appearance.ThemeID";

    // A persistent store writes every assignment to the preference; a store that is not
    // persistent (tests, previews) writes nothing.
    KelvarThemeStore(bool isPersistent, KelvarThemeID selectedThemeID, QObject* parent = nullptr);

    // The one store of the run, created on first use from the preference (nothing is written at
    // creation).
    static KelvarThemeStore& shared();

    // The theme stored in `settings`; graphiteLime when nothing or an unknown text is stored.
    static KelvarThemeID storedThemeID(const QSettings& settings);

    bool isPersistent() const { return m_isPersistent; }
    KelvarThemeID selectedThemeID() const { return m_selectedThemeID; }
    const KelvarPalette& palette() const { return kelvarThemePalette(m_selectedThemeID); }

    // Always persists, also when the theme is already selected; notifies only on a change.
    void setSelectedThemeID(KelvarThemeID id);
    void persistSelectedTheme();

signals:
    void selectedThemeIDChanged(KelvarThemeID id);

private:
    bool m_isPersistent;
    KelvarThemeID m_selectedThemeID;
};

// Makes `window` (a top-level widget) a themed window of `store`: the window and everything in
// it read the store's palette, the window's tint is the palette's controlActive, its colour
// scheme dark, and a change of selection repaints the window's whole widget tree. The container
// is a child of the window and lives as long as it.
class KelvarThemeContainer : public QObject {
    Q_OBJECT
public:
    KelvarThemeContainer(QWidget* window, KelvarThemeStore& store);

    KelvarThemeStore* store() const { return m_store; }
    // The container of the window that holds `widget`, if that window has one.
    static KelvarThemeContainer* of(const QWidget* widget);

private:
    void applyTheme();

    QWidget* m_window;
    QPointer<KelvarThemeStore> m_store;
};

// The palette `widget` paints with: the selected theme of its window's container, or
// graphiteLime for a widget whose window has none (or no widget). Read it at paint time.
const KelvarPalette& kelvarTheme(const QWidget* widget);

// The event a themed window sends to each of its widgets after its theme changed, for widgets that
// hold something derived from the palette besides what they paint.
QEvent::Type kelvarThemeChangeEventType();

// Colours `label`'s text from the palette it paints with, now, whenever it is shown and after
// every theme change of its window.
void bindKelvarLabelColor(QLabel* label, std::function<QColor(const KelvarPalette&)> color);
// The same for one field of the palette at an opacity.
void bindKelvarLabelColor(QLabel* label, QColor KelvarPalette::*field, double opacity = 1);
// A caption-font label that wraps its text, coloured by one field of its palette.
QLabel* makeKelvarCaption(const QString& text, QColor KelvarPalette::*field,
                          QWidget* parent = nullptr);

}  // namespace vexelo
