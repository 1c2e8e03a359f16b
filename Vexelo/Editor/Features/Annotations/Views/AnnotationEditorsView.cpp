/*
 * Shows the selected annotation's editors as a column of cards and keeps them in step with the
 * store. The view's Impl builds the cards for one annotation and kind; custom rows come from the
 * row builders here, each returning a widget and a refresh function that reads the stored value
 * back. Controls send edits to the store, and the resulting store change either refreshes the
 * existing widgets or, when another annotation or kind is selected, rebuilds the cards. Focus and
 * typing state are respected during refreshes, so an edit does not disturb the field it came from.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationEditorsView.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/AnnotationStyleEditors.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationStepper.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationValueField.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationAnimationSection.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldHelpText.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Marks the font menu's entry of a family the machine lacks.
constexpr int missingFontRole = Qt::UserRole + 1;

// A row's layout on its own widget, without margins.
template <class Layout>
Layout* marginless(QWidget* box, int spacing) {
    // Constructing the layout with the widget installs it there, and the widget then owns it.
    auto* layout = new Layout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The caption above or beside a field.
QLabel* caption(const QString& text, QWidget* parent) {
    return makeKelvarCaption(text, &KelvarPalette::textSecondary, parent);
}

void applyEdit(TimelineEditorStore& store, const InspectorEdit& edit) {
    // An empty edit means there is nothing to change, so the store is not touched.
    if (edit) store.apply(*edit);
}

// Keeps the edits made while a field has the focus as one undo step; ends the step when the
// field loses the focus or goes away while focused.
class FocusGesture : public QObject {
public:
    // The field is the parent, so this object is deleted with it and needs no other owner. The
    // store is used in the destructor too and must outlive the field.
    FocusGesture(TimelineEditorStore& store, QWidget* field) : QObject(field), m_store(store) {
        field->installEventFilter(this);
    }
    ~FocusGesture() override { end(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The flag keeps begin and end calls paired: a second FocusIn without a FocusOut between
        // them opens no second gesture.
        if (event->type() == QEvent::FocusIn && !m_open) {
            m_store.beginEditGesture();
            m_open = true;
        } else if (event->type() == QEvent::FocusOut) {
            end();
        }
        // The event is passed on, not consumed, so the field still handles its own focus change.
        return QObject::eventFilter(watched, event);
    }

private:
    void end() {
        if (!m_open) return;
        // Cleared before the store is called, so a focus change caused by ending the gesture
        // cannot end it twice.
        m_open = false;
        m_store.endEditGesture();
    }
    TimelineEditorStore& m_store;
    bool m_open = false;
};

// Builds a caption over a multi-line or single-line field. Each keystroke is sent to the store as
// an edit, and FocusGesture groups those edits into one undo step. The returned refresh holds a
// plain pointer to the field, so it must not be called once the field is deleted.
InspectorCustomRowView textRow(TimelineEditorStore& store, const AnnotationTextRow& field,
                               QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = marginless<QVBoxLayout>(box, field.multiline ? 6 : 4);
    layout->addWidget(caption(qText(field.label), box));
    const QString name = qText(field.label);
    if (field.multiline) {
        auto* edit = new QPlainTextEdit(box);
        edit->setAccessibleName(name);
        edit->setObjectName(name);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(11);
        edit->setFont(mono);
        edit->setMinimumHeight(60);
        edit->setMaximumHeight(120);
        // Tab moves on to the next control and is not typed into the text, so the keyboard can
        // leave the field.
        edit->setTabChangesFocus(true);
        new FocusGesture(store, edit);
        // QPlainTextEdit reports textChanged for text set by code as well. The flag is shared by
        // the handler and the refresh, so showing a stored text is not sent back as an edit.
        auto guard = std::make_shared<bool>(false);
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [&store, field, edit, guard] {
            if (*guard) return;
            applyEdit(store, field.edit(edit->toPlainText().toStdString()));
        });
        layout->addWidget(edit);
        auto refresh = [field, edit, guard] {
            const QString stored = QString::fromStdString(field.text());
            // A focused field is left alone: setting its text would move the cursor and could
            // replace what is being typed. Equal text is skipped too, which keeps the undo history
            // of the field.
            if (edit->hasFocus() || edit->toPlainText() == stored) return;
            *guard = true;
            edit->setPlainText(stored);
            *guard = false;
        };
        refresh();
        return {box, nullptr, refresh};
    }
    auto* edit = new QLineEdit(box);
    edit->setAccessibleName(name);
    edit->setObjectName(name);
    edit->setPlaceholderText(name);
    edit->setToolTip(qText(overlayFieldHelpText(field.label)));
    new FocusGesture(store, edit);
    // textEdited is emitted for typing but not for setText, so this branch needs no guard flag.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&store, field](const QString& text) {
        applyEdit(store, field.edit(text.toStdString()));
    });
    layout->addWidget(edit);
    auto refresh = [field, edit] {
        const QString stored = QString::fromStdString(field.text());
        if (!edit->hasFocus() && edit->text() != stored) edit->setText(stored);
    };
    refresh();
    return {box, nullptr, refresh};
}

// Builds a caption with up/down arrows and either a number field to type in or a plain value
// label. Both forms share the same step handling, and both show the value from the store through
// refresh, not from a local copy.
InspectorCustomRowView stepperRow(TimelineEditorStore& store, const AnnotationStepperRow& field,
                                  QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = marginless<QHBoxLayout>(box, field.typed ? 4 : 8);
    auto* label = caption(qText(field.label), box);
    layout->addWidget(label);
    if (field.typed) {
        // A fixed caption width lines up the number fields of rows stacked above each other.
        label->setFixedWidth(60);
    } else {
        layout->addStretch(1);
    }
    auto* stepper = new AnimationStepper(box);
    const QString name = qText(field.label);
    stepper->setObjectName(name + QStringLiteral(" stepper"));
    stepper->setAccessibleName(name);
    stepper->incrementButton()->setAccessibleName(name + QStringLiteral(" up"));
    stepper->decrementButton()->setAccessibleName(name + QStringLiteral(" down"));
    std::function<void()> refresh;
    if (field.typed) {
        auto* number = new AnimationValueField(name, qText(field.unit), 42, QMargins(6, 3, 6, 3),
                                               AnimationEditorPalette::of(box), box);
        number->setObjectName(name);
        number->lineEdit()->setAccessibleName(name);
        // A typed number is sent once, on Return or when the field loses the focus; the field
        // shows the stored value again as it finishes, so the typed text is kept aside.
        auto typed = std::make_shared<std::optional<QString>>();
        QObject::connect(number, &AnimationValueField::textEdited, number,
                         [typed](const QString& text) { *typed = text; });
        QObject::connect(
            number->lineEdit(), &QLineEdit::editingFinished, number, [&store, field, typed] {
                // editingFinished also comes when nothing was typed, and can come for Return and
                // again when the focus leaves. Without kept text there is nothing to send, so a
                // typed number is applied once.
                if (!*typed) return;
                const std::string text = (*typed)->toStdString();
                // Cleared before the edit is applied, because applying it can refresh this row or
                // move the focus and so lead back here.
                typed->reset();
                const auto value = annotationNumberFromText(text, field.lower, field.upper);
                // Text that gives no number leaves the stored value as it is.
                if (value) applyEdit(store, field.edit(*value));
            });
        layout->addWidget(number);
        refresh = [field, number] {
            number->showValue(qText(annotationNumberText(field.value(), 0)));
        };
        // Connected before the handler that applies the step. Qt calls slots in the order they
        // were connected, so typing ends first and the field can then show the stepped value.
        QObject::connect(stepper, &AnimationStepper::stepped, number,
                         [number](int) { number->endTyping(); });
    } else {
        auto* value = new QLabel(box);
        value->setObjectName(name + QStringLiteral(" value"));
        layout->addWidget(value);
        refresh = [field, value] { value->setText(qText(annotationNumberText(field.value(), 0))); };
    }
    // The tooltip depends on this exact label; a renamed row would lose it.
    if (field.label == "Z-Order")
        stepper->setToolTip(qText("Stack this overlay above or below other overlays."));
    QObject::connect(stepper, &AnimationStepper::stepped, stepper, [&store, field](int direction) {
        // The stored value is read at each click, so repeated clicks add up. With a value of 98, a
        // step of 5 and an upper limit of 100, one click up gives 103, which is clamped to 100.
        const double next = field.value() + direction * field.step;
        applyEdit(store, field.edit(std::min(std::max(next, field.lower), field.upper)));
    });
    layout->addWidget(stepper);
    if (field.typed) layout->addStretch(1);
    refresh();
    return {box, nullptr, refresh};
}

}  // namespace

// Keeps at most one entry for a missing family, at index 0 and marked with missingFontRole.
// Starting from A and B, showing X gives X, A, B; showing Y then reuses the first entry, giving Y,
// A, B; showing B removes it and selects B in A, B.
void showOverlayFontFamily(QComboBox* menu, const std::string& family) {
    // No family draws in the application's face.
    const QString name =
        family.empty() ? QFontInfo(QFont()).family() : QString::fromStdString(family);
    // A family the machine lacks (named by a plan, the assistant or another machine's project)
    // is still the overlay's: the menu shows it first, drawn in the face that stands in for it,
    // rather than an empty field.
    const bool firstIsMissing = menu->count() > 0 && menu->itemData(0, missingFontRole).toBool();
    const int found = menu->findData(name);
    // A match on the marked first entry does not count as installed; it falls through and is
    // selected again below.
    if (found >= 0 && !(firstIsMissing && found == 0)) {
        if (firstIsMissing) menu->removeItem(0);
        // Searched again because removing the first entry shifts the others down by one: a family
        // found at 2 is now at 1.
        menu->setCurrentIndex(menu->findData(name));
        return;
    }
    if (!firstIsMissing) {
        menu->insertItem(0, name, name);
        menu->setItemData(0, true, missingFontRole);
    }
    // Text and data are both rewritten, as the entry may still hold another missing family;
    // findData and the edit handler read the data.
    menu->setItemText(0, name);
    menu->setItemData(0, name);
    menu->setItemData(
        0, QStringLiteral("Not installed here: the overlay is drawn in a stand-in face."),
        Qt::ToolTipRole);
    menu->setCurrentIndex(0);
}

namespace {

InspectorCustomRowView fontRow(TimelineEditorStore& store, const AnnotationFontRow& field,
                               QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = marginless<QVBoxLayout>(box, 4);
    layout->addWidget(caption(QStringLiteral("Font"), box));
    auto* menu = new QComboBox(box);
    menu->setObjectName(QStringLiteral("Font"));
    menu->setAccessibleName(QStringLiteral("Font"));
    menu->setToolTip(QStringLiteral("Choose the typeface used for this overlay's text."));
    for (const std::string& family : annotationFontFamilies()) {
        const QString name = QString::fromStdString(family);
        menu->addItem(name, name);
        // Each entry is drawn in its own typeface, so the menu doubles as a preview.
        QFont face(name);
        face.setPointSize(12);
        menu->setItemData(menu->count() - 1, face, Qt::FontRole);
    }
    auto guard = std::make_shared<bool>(false);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so showing the
    // stored family does not send an edit.
    QObject::connect(menu, &QComboBox::activated, menu, [&store, field, menu](int index) {
        if (index >= 0)
            applyEdit(store, field.edit(menu->itemData(index).toString().toStdString()));
    });
    layout->addWidget(menu);
    auto refresh = [field, menu] { showOverlayFontFamily(menu, field.family()); };
    refresh();
    return {box, nullptr, refresh};
}

// A cell's picture: the frame, with a dot where the preset puts the annotation.
QIcon positionPresetIcon(const AnnotationPositionPreset& preset, const QColor& ink,
                         double pixelRatio) {
    const QSizeF size(20, 12);
    // The pixmap is sized in device pixels while painting stays in 20 by 12 logical units; a pixel
    // ratio of 2 gives 40 by 24 pixels.
    QPixmap pixmap((size * pixelRatio).toSize());
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(QPointF(), size).adjusted(1, 1, -1, -1);
    QColor faint = ink;
    faint.setAlphaF(0.55);
    painter.setPen(QPen(faint, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 2, 2);
    const QRectF inner = frame.adjusted(3, 3, -3, -3);
    // The preset's coordinates are fractions of the inner area, which spans 4 to 16 across and 4
    // to 8 down. A preset of 0.5, 0.5 puts the dot at 10, 6.
    const QPointF dot(inner.left() + preset.x * inner.width(),
                      inner.top() + preset.y * inner.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(dot, 2, 2);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

InspectorCustomRowView positionPresetRow(TimelineEditorStore& store,
                                         const AnnotationPositionPresetRow& field,
                                         QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    const auto& presets = annotationEditorPositionPresets();
    std::vector<QPushButton*> cells;
    for (std::size_t index = 0; index < presets.size(); ++index) {
        auto* cell = new QPushButton(box);
        const QString label = qText(presets[index].label);
        cell->setObjectName(label);
        cell->setAccessibleName(label);
        cell->setToolTip(QStringLiteral("Move the annotation to ") + label);
        cell->setCheckable(true);
        cell->setFixedHeight(20);
        cell->setMinimumWidth(10);
        cell->setIcon(positionPresetIcon(
            presets[index], cell->palette().color(QPalette::ButtonText), box->devicePixelRatioF()));
        cell->setIconSize(QSize(20, 12));
        // The button keeps its index in the preset list, which is also the order of the cells, and
        // field.edit turns that index into the edit.
        QObject::connect(cell, &QPushButton::clicked, cell,
                         [&store, field, index] { applyEdit(store, field.edit(index)); });
        // Three cells to a row, filled from left to right: index 4 lands in row 1, column 1.
        grid->addWidget(cell, static_cast<int>(index / 3), static_cast<int>(index % 3));
        cells.push_back(cell);
    }
    // The checked marks come from the stored position, not from the last click, so moving the
    // annotation by other means updates them too. setChecked does not emit clicked, so no edit
    // results.
    auto refresh = [field, cells] {
        const TimelineAnnotationPosition position = field.position();
        const auto& all = annotationEditorPositionPresets();
        for (std::size_t index = 0; index < cells.size(); ++index)
            cells[index]->setChecked(isAnnotationPositionPresetActive(all[index], position));
    };
    refresh();
    return {box, nullptr, refresh};
}

}  // namespace

// Holds the state behind the view: which annotation and kind the cards were built for, the cards
// themselves and the refresh functions of their custom rows.
struct AnnotationEditorsView::Impl {
    TimelineEditorStore& store;
    InspectorDisclosureSectionSet& openSections;
    AnnotationEditorsView* view = nullptr;
    QVBoxLayout* column = nullptr;
    std::optional<Uuid> shownID;
    // Index of the kind's variant alternative; it has meaning only while shownID is set.
    std::size_t shownKind = 0;
    std::unique_ptr<AnnotationEditors> editors;
    std::vector<InspectorCardView*> cards;
    // Each function holds plain pointers to widgets inside the cards, so this list is emptied
    // together with the cards in rebuild.
    std::vector<std::function<void()>> customRefreshes;
    AnnotationAnimationSection* animation = nullptr;
    // Declared last and so destroyed first, before the cards and editors that its callback uses.
    Subscription subscription;

    Impl(TimelineEditorStore& s, InspectorDisclosureSectionSet& open)
        : store(s), openSections(open) {}

    // The widget of a field row, made each time its card is built.
    std::shared_ptr<const InspectorWidgetMaker> fieldWidget(const AnnotationCustomRow& field) {
        // The row description is captured by value, so the maker can run after the caller's row is
        // gone; Impl is captured by pointer and must still exist then.
        return std::make_shared<InspectorWidgetMaker>(
            [this, field](QWidget* parent) { return fieldView(field, parent); });
    }

    // Picks the builder that matches the row's variant alternative and registers the refresh of
    // what it built. An animation row whose annotation no longer exists yields an empty result.
    InspectorCustomRowView fieldView(const AnnotationCustomRow& field, QWidget* parent) {
        InspectorCustomRowView made;
        if (auto* text = std::get_if<AnnotationTextRow>(&field)) {
            made = textRow(store, *text, parent);
        } else if (auto* stepper = std::get_if<AnnotationStepperRow>(&field)) {
            made = stepperRow(store, *stepper, parent);
        } else if (auto* font = std::get_if<AnnotationFontRow>(&field)) {
            made = fontRow(store, *font, parent);
        } else if (auto* presets = std::get_if<AnnotationPositionPresetRow>(&field)) {
            made = positionPresetRow(store, *presets, parent);
        } else if (auto* animationRow = std::get_if<AnnotationAnimationRow>(&field)) {
            const std::optional<TimelineAnnotation> annotation = animationRow->annotation();
            if (!annotation) return {};
            animation = new AnnotationAnimationSection(
                *annotation,
                [this](const TimelineAnnotation& updated) {
                    store.apply(TimelineEditOperation::UpdateAnnotation{updated});
                },
                AnimationEditorPalette::of(parent), parent);
            animation->setAccessibleName(QStringLiteral("Animation"));
            AnnotationAnimationSection* section = animation;
            made = {section, nullptr, [section, read = animationRow->annotation] {
                        // If the annotation has disappeared, the section keeps what it last
                        // showed; the selection check in storeChanged deals with the removal.
                        if (auto now = read()) section->setAnnotation(*now);
                    }};
        }
        // Rows without a refresh are skipped, since calling an empty std::function would throw.
        if (made.refresh) customRefreshes.push_back(made.refresh);
        return made;
    }

    void refreshAll() {
        for (InspectorCardView* card : cards) card->refresh();
        for (const auto& refresh : customRefreshes) refresh();
    }

    // Drops the current cards and builds new ones for the selected annotation. With no selection,
    // or a selected ID that matches no annotation, the column stays empty and shownID unset.
    void rebuild() {
        // Deleted later: the change that rebuilds may come from a control of these cards.
        for (InspectorCardView* card : cards) {
            // Deletion waits for the event loop, so the old card is hidden and taken out of the
            // layout at once; otherwise it would show beside the new ones.
            card->hide();
            column->removeWidget(card);
            card->deleteLater();
        }
        cards.clear();
        // Emptied now and not when the widgets are deleted, so no refresh can reach a widget of a
        // discarded card.
        customRefreshes.clear();
        animation = nullptr;
        editors.reset();
        const TimelineProject& project = store.project();
        shownID.reset();
        if (!project.selectedAnnotationID) return;
        const std::optional<TimelineAnnotation> annotation =
            annotationWithID(project, *project.selectedAnnotationID);
        if (!annotation) return;
        // Recorded before the cards are built, so that a later store change is compared with the
        // annotation these cards belong to.
        shownID = annotation->id;
        shownKind = annotation->kind.value.index();
        editors = std::make_unique<AnnotationEditors>(
            store, annotation->id,
            [this](const AnnotationCustomRow& field) { return fieldWidget(field); });
        for (AnnotationEditorCardKind kind : annotationEditorCardKinds) {
            auto* card = new InspectorCardView(
                editors->card(kind), store, openSections, [this] { refreshAll(); }, view);
            column->addWidget(card);
            cards.push_back(card);
        }
        refreshAll();
    }

    void storeChanged() {
        const TimelineProject& project = store.project();
        // A selected ID without a matching annotation counts as no selection, the same reading as
        // in rebuild, so the two agree and the cards are not rebuilt on each change.
        const std::optional<TimelineAnnotation> selected =
            project.selectedAnnotationID ? annotationWithID(project, *project.selectedAnnotationID)
                                         : std::nullopt;
        const std::optional<Uuid> id =
            selected ? std::optional<Uuid>(selected->id) : std::optional<Uuid>();
        // The kind is compared as well because the same annotation can change kind and then needs
        // other rows. An edit of its text alone changes neither, so the widgets survive and the
        // field keeps its focus and cursor.
        if (id != shownID || (selected && selected->kind.value.index() != shownKind)) {
            rebuild();
            return;
        }
        refreshAll();
    }
};

AnnotationEditorsView::AnnotationEditorsView(TimelineEditorStore& store,
                                             InspectorDisclosureSectionSet& openSections,
                                             QWidget* parent)
    : QWidget(parent), m(std::make_unique<Impl>(store, openSections)) {
    setAccessibleName(QStringLiteral("Annotation editors"));
    m->view = this;
    m->column = new QVBoxLayout(this);
    m->column->setContentsMargins(0, 0, 0, 0);
    m->column->setSpacing(12);
    m->subscription = watchBeyondPlayhead(store, [this] { m->storeChanged(); });
    // Comes last, since rebuild needs the view as parent for the cards and the column to place
    // them in.
    m->rebuild();
}

// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
AnnotationEditorsView::~AnnotationEditorsView() = default;

std::optional<Uuid> AnnotationEditorsView::shownAnnotationID() const {
    // Empty when nothing is selected or the selected annotation was not found at the last rebuild.
    return m->shownID;
}

}  // namespace vexelo
