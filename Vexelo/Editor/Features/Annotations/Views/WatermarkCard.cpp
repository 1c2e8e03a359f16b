/*
 * Builds the card's widgets once in the constructor and from then on only refills them. Each
 * refresh makes a new WatermarkInspectorCard from the store and copies its texts, values and
 * enabled states into the widgets. Edits go the other way: a control's signal calls a setter on
 * the current m_card, or m_actions for choosing a file, and the card shows the result at the next
 * refresh. The thumbnail is the one part that is torn down and replaced, because its widget type
 * depends on the logo.
 */
#include "Vexelo/Editor/Features/Annotations/Views/WatermarkCard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Annotations/Views/AssetDecodedPictureView.h"
#include "Vexelo/Editor/Features/Annotations/Views/AssetInspectorImages.h"
#include "Vexelo/Editor/Features/Annotations/Views/VisualAssetEditorActions.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/AssetSymbolTile.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"
#include "Vexelo/UI/Kit/MiddleElidedLabel.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The row carries its own QHBoxLayout, so callers add children through row->layout(). The left
// alignment keeps the children together at the start of the row.
QWidget* watermarkRow(QWidget* parent, int spacing) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return row;
}

// Unlike watermarkRow, this makes no widget: it installs the layout on `owner`, which must not
// have one yet, since Qt refuses a second layout on the same widget.
QVBoxLayout* watermarkColumn(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a field is added. A value outside the enum gets an empty name.
QString watermarkFieldAccessibleName(WatermarkFrameField field) {
    switch (field) {
        case WatermarkFrameField::x:
            return QStringLiteral("Watermark X position");
        case WatermarkFrameField::y:
            return QStringLiteral("Watermark Y position");
        case WatermarkFrameField::width:
            return QStringLiteral("Watermark width");
        case WatermarkFrameField::height:
            return QStringLiteral("Watermark height");
    }
    return {};
}

// The order matters to the constructor: x and width each open a new row of fields, and the field
// after them joins that row. With x first, a row exists before anything is placed in it.
constexpr WatermarkFrameField watermarkFields[] = {WatermarkFrameField::x, WatermarkFrameField::y,
                                                   WatermarkFrameField::width,
                                                   WatermarkFrameField::height};

}  // namespace

// The signal handlers below look up m_card when they run instead of capturing a card, so they keep
// working after refresh has replaced it. No card exists while the widgets are being built; the
// refresh at the end makes the first one.
WatermarkCard::WatermarkCard(VisualAssetEditorActions& actions,
                             AssetInspectorSharedViews sharedViews, QWidget* parent)
    : InspectorCardChrome(9, parent), m_actions(actions), m_sharedViews(std::move(sharedViews)) {
    setObjectName(QStringLiteral("watermark"));
    const KelvarPalette palette = kelvarTheme(nullptr);
    contentLayout()->addWidget(
        inspectorCardHeader(qText(watermarkCardTitle), qText(watermarkCardSubtitle), this));
    auto* body = new QWidget(this);
    auto* bodyLayout = watermarkColumn(body, 12);

    // The switch row.
    m_switchRow = watermarkRow(body, 10);
    m_switch = new KelvarPhysicalToggle(qText(watermarkShowLabel), QStringLiteral("seal"),
                                        KelvarPhysicalControlSize::regular, false, m_switchRow);
    connect(m_switch, &KelvarPhysicalToggle::clicked, this,
            [this](bool on) { m_card->setEnabled(on); });
    m_switchRow->layout()->addWidget(m_switch);
    m_switchRow->setToolTip(QString::fromStdString(inspectorToggleHelpText(watermarkShowLabel)));
    bodyLayout->addWidget(m_switchRow);

    // The logo row: thumbnail, then the name above the buttons.
    auto* logoRow = watermarkRow(body, 10);
    m_thumbnailFrame = new QWidget(logoRow);
    // The fixed size keeps the logo row steady while thumbnails of different kinds are swapped
    // inside the frame.
    m_thumbnailFrame->setFixedSize(56, 42);
    auto* thumbnailLayout = new QVBoxLayout(m_thumbnailFrame);
    thumbnailLayout->setContentsMargins(0, 0, 0, 0);
    logoRow->layout()->addWidget(m_thumbnailFrame);
    auto* details = new QWidget(logoRow);
    auto* detailsLayout = watermarkColumn(details, 6);
    m_logoName = new MiddleElidedLabel(QString(), details);
    QFont nameFont = kelvarCaptionFont();
    nameFont.setWeight(QFont::DemiBold);
    m_logoName->setFont(nameFont);
    bindKelvarLabelColor(m_logoName, &KelvarPalette::textPrimary);
    detailsLayout->addWidget(m_logoName);
    auto* buttons = watermarkRow(details, 8);
    m_choose = new QPushButton(buttons);
    m_choose->setToolTip(qText(watermarkChooseTooltip));
    applyKelvarPhysicalButtonLook(m_choose, KelvarPhysicalControlSize::small, false);
    // Choosing needs a file from the user, so it goes to m_actions with this card as its argument.
    // The other controls send their edits through m_card.
    connect(m_choose, &QPushButton::clicked, this,
            [this] { m_actions.chooseWatermarkImage(this); });
    buttons->layout()->addWidget(m_choose);
    m_remove = new QPushButton(qText(watermarkRemoveTitle), buttons);
    m_remove->setToolTip(qText(watermarkRemoveTooltip));
    applyKelvarPhysicalButtonLook(m_remove, KelvarPhysicalControlSize::small, false);
    connect(m_remove, &QPushButton::clicked, this, [this] { m_card->removeLogo(); });
    buttons->layout()->addWidget(m_remove);
    detailsLayout->addWidget(buttons);
    logoRow->layout()->addWidget(details);
    // The cast is needed because QLayout has no addStretch; it holds because watermarkRow installs
    // a QHBoxLayout. The stretch takes the spare width, so thumbnail and details stay at the left.
    static_cast<QHBoxLayout*>(logoRow->layout())->addStretch(1);
    bodyLayout->addWidget(logoRow);

    // The opacity slider.
    m_opacity = new InspectorSliderRow(
        qText(watermarkOpacityLabel), watermarkMinimumOpacity, watermarkMaximumOpacity,
        QString::fromStdString(inspectorSliderHelpText(watermarkOpacityLabel)), body);
    connect(m_opacity, &InspectorSliderRow::valueChanged, this,
            [this](double value) { m_card->setOpacity(value); });
    bodyLayout->addWidget(m_opacity);

    // The box in percent: X and Y, then W and H.
    m_frameFields = new QWidget(body);
    auto* fieldsLayout = watermarkColumn(m_frameFields, 8);
    QWidget* fieldRow = nullptr;
    for (WatermarkFrameField field : watermarkFields) {
        // Produces two rows, X with Y and W with H: y and height reuse the fieldRow made one step
        // earlier.
        if (field == WatermarkFrameField::x || field == WatermarkFrameField::width) {
            fieldRow = watermarkRow(m_frameFields, 8);
            fieldsLayout->addWidget(fieldRow);
        }
        const QString label = qText(watermarkFieldLabel(field));
        auto* box = new QWidget(fieldRow);
        auto* boxLayout = watermarkColumn(box, 2);
        QFont small = QApplication::font();
        small.setPointSizeF(9);
        auto* title = new QLabel(label, box);
        title->setFont(small);
        bindKelvarLabelColor(title, &KelvarPalette::textMuted);
        boxLayout->addWidget(title);
        auto* editRow = watermarkRow(box, 2);
        auto* edit = new QLineEdit(editRow);
        edit->setObjectName(label);
        // The 12 makes up for the left and right text margins of 6 each set on the next line,
        // which leaves 48 for the rest of the field.
        edit->setFixedWidth(48 + 12);
        edit->setTextMargins(6, 4, 6, 4);
        QFont digits = kelvarCaptionFont();
        digits.setStyleHint(QFont::Monospace);
        edit->setFont(digits);
        edit->setToolTip(QString::fromStdString(watermarkFieldHelpText(label.toStdString())));
        // The one-letter title beside the field is too short to be heard on its own.
        edit->setAccessibleName(watermarkFieldAccessibleName(field));
        // Every change of the text that reads as a number is its own edit.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
            // The bytes need a name because the string_view below only points into them; they have
            // to live until setFrameFieldText returns.
            const QByteArray bytes = text.toUtf8();
            m_card->setFrameFieldText(
                field, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        });
        // The enumerator's value is the index, x at 0 up to height at 3, which matches the four
        // slots of m_fields. field() and refresh use the same mapping, so a new enumerator needs a
        // larger array.
        m_fields[static_cast<int>(field)] = edit;
        editRow->layout()->addWidget(edit);
        auto* percent = new QLabel(QStringLiteral("%"), editRow);
        percent->setFont(small);
        bindKelvarLabelColor(percent, &KelvarPalette::textMuted);
        editRow->layout()->addWidget(percent);
        boxLayout->addWidget(editRow);
        fieldRow->layout()->addWidget(box);
    }
    bodyLayout->addWidget(m_frameFields);

    m_hint = makeKelvarCaption(QString(), &KelvarPalette::textSecondary, body);
    bodyLayout->addWidget(m_hint);
    contentLayout()->addWidget(body);

    // Playback moves the playhead at every tick; nothing here shows it.
    m_subscription = watchBeyondPlayhead(m_actions.store(), [this] { refresh(); });
    // Besides filling in the first values, this creates m_card, which the handlers dereference
    // without a null check. It has to run before the user can reach a control.
    refresh();
}

WatermarkCard::~WatermarkCard() = default;

// The result is null until the constructor's loop has filled the slot.
QLineEdit* WatermarkCard::field(WatermarkFrameField field) const {
    return m_fields[static_cast<int>(field)];
}

// Takes a new snapshot of the settings and brings the widgets in line with it. It is the
// subscription's callback, so it can run while the user is typing in a box field.
void WatermarkCard::refresh() {
    m_card = std::make_unique<WatermarkInspectorCard>(m_actions.store());
    // This refers into the m_card made on the line above, so m_card must not be replaced again
    // before this method ends.
    const TimelineWatermarkSettings& settings = m_card->settings();
    // This depends on a logo being set and not on the switch: with a logo and the switch off,
    // opacity and box can still be edited.
    const bool enabled = m_card->controlsEnabled();

    m_switch->setOn(settings.isEnabled);
    m_switchRow->setEnabled(enabled);
    m_logoName->setFullText(QString::fromStdString(watermarkLogoName(settings)));
    // The look is applied again only when the title really changes, which happens when a logo is
    // set for the first time or removed, not when one logo replaces another.
    if (const QString title = qText(watermarkChooseButtonTitle(settings));
        m_choose->text() != title) {
        m_choose->setText(title);
        // The key's least width follows its new title now, not at its next paint.
        applyKelvarPhysicalButtonLook(m_choose, KelvarPhysicalControlSize::small, false);
    }
    m_remove->setVisible(watermarkHasLogo(settings));
    m_opacity->setDisplayedValue(settings.opacity,
                                 QString::fromStdString(watermarkOpacityText(settings.opacity)));
    m_opacity->setEnabled(enabled);
    m_frameFields->setEnabled(enabled);
    for (WatermarkFrameField field : watermarkFields) {
        // setText does not emit textEdited, so filling in stored values sends no edits back.
        // Without the focus check, typing 7 would store 0.07 and the field could turn into 7.0
        // under the user's cursor.
        QLineEdit* edit = m_fields[static_cast<int>(field)];
        // The field being typed into keeps the user's text; the others show the stored box.
        if (!edit->hasFocus())
            edit->setText(QString::fromStdString(watermarkPercentFieldText(settings, field)));
    }
    m_hint->setText(qText(watermarkHint(settings)));
    if (!m_thumbnail || !m_thumbnailPath || *m_thumbnailPath != settings.imageAssetPath)
        rebuildThumbnail();
}

// Picks one of three widgets: a decoded picture for a raster logo, an SVG view for an SVG path, or
// a symbol tile when there is no logo or no usable file.
void WatermarkCard::rebuildThumbnail() {
    const TimelineProject& project = m_actions.store().project();
    const TimelineWatermarkSettings& settings = project.watermarkSettings;
    // The outer optional tells whether a thumbnail was ever made, the inner one whether it had a
    // logo. "Made for no logo" therefore differs from "not made yet", and refresh does not rebuild
    // the plain tile each time.
    m_thumbnailPath = settings.imageAssetPath;
    // deleteLater waits for the event loop, so the old widget is hidden first; otherwise it could
    // show beside its replacement until then. Its destruction also takes it out of the frame's
    // layout.
    if (m_thumbnail) {
        m_thumbnail->hide();
        m_thumbnail->deleteLater();
    }
    if (const std::optional<std::string> path = rasterWatermarkPath(project)) {
        // Decoded on a worker; a logo that does not decode shows the tile of no logo.
        m_thumbnail = new AssetDecodedPictureView(
            projectImageDecoder(project, *path), AssetPictureView::Scaling::fit, 7,
            visualAssetPlaceholder(7),
            [](QWidget* parent) {
                return new AssetSymbolTile(QStringLiteral("photo.badge.plus"), 7, parent);
            },
            m_thumbnailFrame);
    } else if (settings.imageAssetPath && isSVGWatermarkPath(*settings.imageAssetPath)) {
        // Without a file for the path, the tile of no logo is shown. With one, the view is asked
        // for at 112 by 84, twice the frame's 56 by 42 in each direction.
        if (const auto file = watermarkImageURL(project))
            m_thumbnail = makeSVGImageView(
                m_sharedViews, *file, QSize(112, 84), TimelineSVGContentMode::fit,
                new AssetSymbolTile(QStringLiteral("scribble.variable"), 7), m_thumbnailFrame);
        else
            m_thumbnail =
                new AssetSymbolTile(QStringLiteral("photo.badge.plus"), 7, m_thumbnailFrame);
    } else {
        m_thumbnail = new AssetSymbolTile(QStringLiteral("photo.badge.plus"), 7, m_thumbnailFrame);
    }
    // Whichever kind was made, it gets the same object name, so a lookup by name does not depend
    // on the logo's type.
    m_thumbnail->setObjectName(QStringLiteral("thumbnail"));
    m_thumbnailFrame->layout()->addWidget(m_thumbnail);
}

}  // namespace vexelo
