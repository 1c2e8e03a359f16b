/*
 * Builds a column of key-like buttons over a preset menu, and sends a choice from either through
 * add(), which edits the store and then reports the new annotation to onAdded. The constructor
 * makes the widgets once and keeps pointers to the parts that change later. From then on data
 * flows back from the store: a change to the project or the preset library runs refresh(), which
 * rewrites the subtitles and rebuilds the menu.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AddAnnotationCard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Annotations/AnnotationsTabTexts.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarMenuButton.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalControlBody.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

constexpr double kindButtonHeight = 42;

// The kind's symbol, in the colour the bevelled key gives its labels.
class KindSymbol : public QWidget {
public:
    KindSymbol(QString name, QWidget* parent) : QWidget(parent), m_name(std::move(name)) {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The symbol is drawn in a 16-point square centred in the fixed 20-point widget, which
        // leaves 2 points free on each side.
        paintKelvarSymbol(painter, QRectF(2, 2, 16, 16), m_name,
                          kelvarPhysicalControlLabelColor({}));
    }

private:
    QString m_name;
};

// A line of a key's label, in the key's label colour, cut with an ellipsis when the key is
// narrower than the text.
class KeyCaption : public QLabel {
public:
    using QLabel::QLabel;

    // A zero minimum width lets the row squeeze the caption below its text width. With QLabel's
    // own hint the text would hold the card open and the ellipsis would not be needed.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(kelvarPhysicalControlLabelColor({}));
        // The cut is worked out at each paint from the current width, so text() keeps the full
        // string and a wider card shows more of it again.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

}  // namespace

AddAnnotationCard::AddAnnotationCard(TimelineEditorStore& store, QWidget* parent)
    : InspectorCardChrome(9, parent), m_store(store) {
    setObjectName(QStringLiteral("addAnnotation"));
    setAccessibleName(qText(addAnnotationCardTitle));
    contentLayout()->addWidget(
        inspectorCardHeader(qText(addAnnotationCardTitle), std::nullopt, this));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const KelvarPalette palette = kelvarTheme(this);

    for (AnnotationKindOption option : allAnnotationKindOptions) {
        const QString title = qText(annotationKindOptionTitle(option));
        auto* button = new QPushButton(body);
        button->setAccessibleName(QStringLiteral("Add ") + title);
        button->setToolTip(QString::fromStdString(annotationKindOptionHelpText(option)));
        // The button is given no text of its own, because its label is made of child widgets; the
        // accessible name above is what names it to assistive tools.
        applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::small, false,
                                      kindButtonHeight);
        // A QPushButton takes its size hint from its own text and icon, not from a layout placed
        // on it, so the room for two lines of label is reserved here.
        button->setMinimumHeight(int(kindButtonHeight));
        // The label is drawn by child labels over the button's body; clicks reach the button.
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(10, 4, 10, 5);
        row->setSpacing(8);
        auto* icon = new KindSymbol(qText(annotationKindOptionSymbol(option)), button);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* titleLabel = new KeyCaption(title, button);
        QFont titleFont = kelvarCaptionFont();
        titleFont.setWeight(QFont::DemiBold);
        titleLabel->setFont(titleFont);
        auto* subtitle = new KeyCaption(button);
        QFont subtitleFont = kelvarCaptionFont();
        subtitleFont.setPointSizeF(9);
        subtitle->setFont(subtitleFont);
        subtitle->setTextFormat(Qt::PlainText);
        texts->addWidget(titleLabel);
        texts->addWidget(subtitle);
        row->addLayout(texts);
        row->addStretch(1);
        // The casts give the braced list a single element type, which the loop needs to deduce it.
        for (QWidget* label : {static_cast<QWidget*>(icon), static_cast<QWidget*>(titleLabel),
                               static_cast<QWidget*>(subtitle)})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The loop variable is captured by value, since the click comes long after the loop has
        // ended.
        connect(button, &QPushButton::clicked, this, [this, option] { add(option, std::nullopt); });
        column->addWidget(button);
        // The option's numeric value is the index, here and in refresh(), so the values must stay
        // within 0 to 5 while both arrays hold six entries.
        m_buttons[static_cast<std::size_t>(option)] = button;
        m_subtitles[static_cast<std::size_t>(option)] = subtitle;
    }

    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    m_divider = divider;
    column->addWidget(m_divider);
    m_fromPreset = new KelvarMenuButton(body);
    m_fromPreset->setText(QStringLiteral("From Preset"));
    m_fromPreset->setIcon(
        kelvarSymbolIcon(QStringLiteral("rectangle.on.rectangle"), palette.textPrimary, 12));
    m_fromPreset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont menuFont = kelvarCaptionFont();
    menuFont.setWeight(QFont::DemiBold);
    m_fromPreset->setFont(menuFont);
    m_fromPreset->setAutoRaise(true);
    // The button has no action of its own; a press opens the menu at once.
    m_fromPreset->setPopupMode(QToolButton::InstantPopup);
    m_fromPreset->setAccessibleName(QStringLiteral("From Preset"));
    m_fromPreset->setToolTip(QStringLiteral("Add an overlay using a saved style preset."));
    // QToolButton::setMenu does not take ownership, so the menu is deleted through its parent, the
    // button.
    m_menu = new QMenu(m_fromPreset);
    m_fromPreset->setMenu(m_menu);
    column->addWidget(m_fromPreset, 0, Qt::AlignLeft);
    contentLayout()->addWidget(body);

    // Subscribed only after the subtitles, menu and divider exist, because refresh() uses them
    // without null checks.
    m_subscription = store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        if (changes.isPlayheadMoveAlone()) return;
        if (changes.contains(TimelineEditorStoreProperty::project) ||
            changes.contains(TimelineEditorStoreProperty::annotationPresetLibrary))
            refresh();
    });
    // The subtitles are blank and the menu is empty until this first call.
    refresh();
}

AddAnnotationCard::~AddAnnotationCard() = default;

void AddAnnotationCard::add(AnnotationKindOption option,
                            const std::optional<TimelineAnnotationPreset>& preset) {
    // The count is taken before the store is changed, to tell a real addition from a call that
    // added nothing. With 3 annotations before and 3 after, onAdded stays silent even if an older
    // annotation is still selected.
    const std::size_t before = m_store.project().annotations.size();
    if (preset)
        addAnnotationAtPlayhead(m_store, option, *preset);
    else
        addAnnotationAtPlayhead(m_store, option);
    const auto& selected = m_store.project().selectedAnnotationID;
    if (onAdded && selected && m_store.project().annotations.size() > before) onAdded(*selected);
}

void AddAnnotationCard::refresh() {
    const TimelineProject& project = m_store.project();
    for (AnnotationKindOption option : allAnnotationKindOptions)
        m_subtitles[static_cast<std::size_t>(option)]->setText(
            QString::fromStdString(annotationKindButtonSubtitle(option, project)));

    const auto sections = annotationPresetMenuSections(project, m_store.annotationPresetLibrary());
    // Removes the actions of the previous run, so repeated refreshes do not pile up duplicate
    // entries.
    m_menu->clear();
    for (const AnnotationPresetMenuSection& section : sections) {
        m_menu->addSection(qText(annotationPresetCategoryTitle(section.category)));
        // The category's number is reused as the option, so the two enums must keep equal values
        // for the same kind; reordering one alone would make a preset add the wrong kind.
        const auto option = static_cast<AnnotationKindOption>(section.category);
        // Each action holds its own copy of the preset, because the sections are local to this
        // call while the actions live until the next clear().
        for (const TimelineAnnotationPreset& preset : section.presets)
            m_menu->addAction(QString::fromStdString(preset.name), this,
                              [this, option, preset] { add(option, preset); });
    }
    m_divider->setVisible(!sections.empty());
    m_fromPreset->setVisible(!sections.empty());
}

}  // namespace vexelo
