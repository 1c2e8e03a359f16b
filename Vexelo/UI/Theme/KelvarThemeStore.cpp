/*
 * Carries a theme selection from the preference to the widgets. A store announces a new selection
 * by signal; each window's container answers by recolouring the window's Qt palette, then sending
 * the theme change event to the window and every widget below it. Widgets find their palette by
 * walking from their window to the nearest container, and label bindings repeat that lookup on
 * each show and theme change. A container must therefore be registered on its window before the
 * first event goes out.
 */
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QSettings>
#include <QWidget>

namespace vexelo {

namespace {

// Dynamic property through which a window points to its container; the constructor writes it and
// of() reads it.
constexpr const char* containerProperty = "kelvarThemeContainer";

// Re-colours one label when it is shown and when its window's theme changes.
class LabelColorBinding : public QObject {
public:
    // The label is the parent, so the binding is deleted with it and m_label needs no guard.
    LabelColorBinding(QLabel* label, std::function<QColor(const KelvarPalette&)> color)
        : QObject(label), m_label(label), m_color(std::move(color)) {
        label->installEventFilter(this);
        apply();
    }

    void setColor(std::function<QColor(const KelvarPalette&)> color) {
        m_color = std::move(color);
        apply();
    }

private:
    // The palette is looked up afresh each time, since the label may have moved to another window.
    // A label built without a parent gets graphiteLime here and its window's colour at the Show
    // event.
    void apply() { setKelvarLabelColor(m_label, m_color(kelvarTheme(m_label))); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label &&
            (event->type() == QEvent::Show || event->type() == kelvarThemeChangeEventType()))
            apply();
        // Returning false lets the label handle the event as well.
        return false;
    }

    QLabel* m_label;
    std::function<QColor(const KelvarPalette&)> m_color;
};

constexpr const char* labelBindingProperty = "kelvarLabelColorBinding";

}  // namespace

QEvent::Type kelvarThemeChangeEventType() {
    // Registered once and kept, because each registerEventType() call hands out a different number
    // and senders and receivers must agree on one.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void bindKelvarLabelColor(QLabel* label, std::function<QColor(const KelvarPalette&)> color) {
    // One binding a label: binding again replaces the colour.
    if (auto* binding = static_cast<LabelColorBinding*>(
            label->property(labelBindingProperty).value<QObject*>())) {
        binding->setColor(std::move(color));
        return;
    }
    auto* binding = new LabelColorBinding(label, std::move(color));
    label->setProperty(labelBindingProperty, QVariant::fromValue<QObject*>(binding));
}

void bindKelvarLabelColor(QLabel* label, QColor KelvarPalette::*field, double opacity) {
    bindKelvarLabelColor(label, [field, opacity](const KelvarPalette& theme) {
        return kelvarColorAtOpacity(theme.*field, opacity);
    });
}

QLabel* makeKelvarCaption(const QString& text, QColor KelvarPalette::*field, QWidget* parent) {
    // The invalid colour is only a placeholder: binding applies the palette's colour before the
    // label is returned.
    QLabel* label = makeKelvarCaption(text, QColor(), parent);
    bindKelvarLabelColor(label, field);
    return label;
}

KelvarThemeStore::KelvarThemeStore(bool isPersistent, KelvarThemeID selectedThemeID,
                                   QObject* parent)
    : QObject(parent), m_isPersistent(isPersistent), m_selectedThemeID(selectedThemeID) {}

KelvarThemeStore& KelvarThemeStore::shared() {
    // Never destroyed: windows may still read it while the application shuts down.
    static KelvarThemeStore* store = [] {
        // A default QSettings is located by the organisation and application names set on
        // QCoreApplication, so set these before the first call.
        const QSettings settings;
        return new KelvarThemeStore(true, storedThemeID(settings));
    }();
    return *store;
}

KelvarThemeID KelvarThemeStore::storedThemeID(const QSettings& settings) {
    const QVariant stored = settings.value(QString::fromLatin1(themePreferenceKey));
    // A missing key yields an invalid QVariant, which also fails this test. Values of other types
    // are rejected, not converted to text.
    if (stored.typeId() != QMetaType::QString) return defaultKelvarThemeID;
    return kelvarThemeIDFromRawValue(stored.toString()).value_or(defaultKelvarThemeID);
}

void KelvarThemeStore::setSelectedThemeID(KelvarThemeID id) {
    if (id == m_selectedThemeID) {
        // Matters when the selection is only the assumed default: choosing it explicitly still
        // writes it to the preference.
        persistSelectedTheme();
        return;
    }
    // Assigned before saving and notifying, since persistSelectedTheme() and the slots behind the
    // signal read the member.
    m_selectedThemeID = id;
    persistSelectedTheme();
    emit selectedThemeIDChanged(id);
}

void KelvarThemeStore::persistSelectedTheme() {
    if (!m_isPersistent) return;
    QSettings settings;
    settings.setValue(QString::fromLatin1(themePreferenceKey),
                      kelvarThemeRawValue(m_selectedThemeID));
}

KelvarThemeContainer::KelvarThemeContainer(QWidget* window, KelvarThemeStore& store)
    : QObject(window), m_window(window), m_store(&store) {
    // Must precede applyTheme(): widgets handling its event look up the container through this
    // property.
    window->setProperty(containerProperty, QVariant::fromValue<QObject*>(this));
    connect(&store, &KelvarThemeStore::selectedThemeIDChanged, this,
            &KelvarThemeContainer::applyTheme);
    applyTheme();
}

KelvarThemeContainer* KelvarThemeContainer::of(const QWidget* widget) {
    // A dialog or popup without a container of its own belongs to the window it was opened from.
    for (const QWidget* w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (auto* container = qobject_cast<KelvarThemeContainer*>(
                w->property(containerProperty).value<QObject*>())) {
            return container;
        }
    }
    return nullptr;
}

void KelvarThemeContainer::applyTheme() {
    // The QPointer turns null when the store is destroyed; the window then keeps its last colours.
    if (!m_store) return;
    const KelvarPalette& theme = m_store->palette();
    // Every theme is dark: the window's own Qt palette follows, tinted with the active colour,
    // for the few stock widgets that paint from it.
    QPalette palette = m_window->palette();
    // Starting from the window's own palette keeps the roles not set here. Without a colour group,
    // setColor covers the active, inactive and disabled states alike.
    palette.setColor(QPalette::Window, theme.appBackground);
    palette.setColor(QPalette::WindowText, theme.textPrimary);
    palette.setColor(QPalette::Base, theme.surfacePrimary);
    palette.setColor(QPalette::AlternateBase, theme.surfaceSecondary);
    palette.setColor(QPalette::Text, theme.textPrimary);
    palette.setColor(QPalette::PlaceholderText, theme.textMuted);
    palette.setColor(QPalette::Button, theme.controlIdle);
    palette.setColor(QPalette::ButtonText, theme.textPrimary);
    palette.setColor(QPalette::Highlight, theme.controlActive);
    palette.setColor(QPalette::HighlightedText, theme.textPrimary);
    palette.setColor(QPalette::ToolTipBase, theme.surfacePrimary);
    palette.setColor(QPalette::ToolTipText, theme.textPrimary);
    palette.setColor(QPalette::Link, theme.controlActive);
    m_window->setPalette(palette);
    m_window->update();
    QEvent changed(kelvarThemeChangeEventType());
    QCoreApplication::sendEvent(m_window, &changed);
    // The search is recursive, so nested widgets and dialogs parented to this window are reached
    // too. sendEvent runs each handler at once, so one event on the stack serves them all;
    // handlers must not delete widgets of this window, as the list is taken beforehand.
    for (QWidget* child : m_window->findChildren<QWidget*>()) {
        QCoreApplication::sendEvent(child, &changed);
        child->update();
    }
}

const KelvarPalette& kelvarTheme(const QWidget* widget) {
    if (const KelvarThemeContainer* container = KelvarThemeContainer::of(widget)) {
        if (KelvarThemeStore* store = container->store()) return store->palette();
    }
    return KelvarPalette::graphiteLime();
}

}  // namespace vexelo
