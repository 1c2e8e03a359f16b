#include "Vexelo/Editor/Features/Camera/Views/CameraInspectorView.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "Vexelo/Editor/Features/Camera/Views/CameraBackgroundControls.h"
#include "Vexelo/Editor/Features/Camera/Views/CameraColorControls.h"
#include "Vexelo/Editor/Features/Camera/Views/CameraControlBindings.h"
#include "Vexelo/Editor/Features/Camera/Views/CameraFrameStyleControls.h"
#include "Vexelo/Editor/Features/Camera/Views/CameraLayoutSegmentCard.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureCollapsedCard.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureExpandedHeader.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QString cameraViewText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

InspectorCardChrome* plainCameraCard(const QString& title, const std::optional<QString>& subtitle,
                                     QWidget* parent) {
    auto* card = new InspectorCardChrome(9, parent);
    card->setObjectName(title);
    card->contentLayout()->addWidget(inspectorCardHeader(title, subtitle, card));
    return card;
}

void showCameraCardGate(QWidget* card, bool enabled, double opacity) {
    card->setEnabled(enabled);
    setKelvarOpacity(card, opacity);
}

const QString styleTitle = QStringLiteral("Style");
const QString styleSubtitle = QStringLiteral("Frame styling.");

}  // namespace

CameraInspectorView::CameraInspectorView(TimelineEditorStore& store, CameraInspectorState& state,
                                         bool& showWebcamPip,
                                         InspectorDisclosureSectionSet& expandedSections,
                                         CameraContentCheck hasCameraContent, QWidget* parent)
    : QWidget(parent),
      m_inspector(store, state, showWebcamPip, expandedSections),
      m_hasCameraContent(hasCameraContent ? std::move(hasCameraContent)
                                          : [](const TimelineProject& project) {
                                                return timelineHasCameraContent(project);
                                            }) {
    const KelvarPalette palette = kelvarTheme(nullptr);
    const auto edited = [this] { refresh(); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->setAlignment(Qt::AlignTop);

    m_noContent = plainCameraCard(QStringLiteral("Camera"), std::nullopt, this);
    m_noContent->setObjectName("noCameraContent");
    m_noContent->contentLayout()->addWidget(
        makeKelvarCaption(cameraViewText(CameraInspector::noCameraContentMessage),
                          &KelvarPalette::textSecondary, m_noContent));
    column->addWidget(m_noContent);

    m_pip = makePipCard();
    column->addWidget(m_pip);

    m_background = plainCameraCard(QStringLiteral("Webcam Background"),
                                   QStringLiteral("Cut out or soften the camera feed."), this);
    m_backgroundControls = new CameraBackgroundControls(m_inspector, edited, m_background);
    m_background->contentLayout()->addWidget(m_backgroundControls);
    column->addWidget(m_background);

    m_color =
        plainCameraCard(QStringLiteral("Webcam Color"),
                        QStringLiteral("Fine-tune camera color for preview and export."), this);
    m_colorControls = new CameraColorControls(m_inspector, edited, m_color);
    m_color->contentLayout()->addWidget(m_colorControls);
    column->addWidget(m_color);

    const auto toggleStyle = [this] {
        m_inspector.toggleInspectorSection(InspectorDisclosureSectionID::cameraStyle);
        refresh();
    };
    m_styleCollapsed = new DisclosureCollapsedCard(styleTitle, styleSubtitle, std::nullopt, this);
    m_styleCollapsed->setObjectName("styleCollapsed");
    connect(m_styleCollapsed, &DisclosureCollapsedCard::expandRequested, this, toggleStyle);
    column->addWidget(m_styleCollapsed);
    m_styleExpanded = new InspectorCardChrome(9, this);
    m_styleExpanded->setObjectName("styleExpanded");
    m_styleExpanded->contentLayout()->setSpacing(12);
    auto* styleHeader = new DisclosureExpandedHeader(styleTitle, styleSubtitle, m_styleExpanded);
    connect(styleHeader, &DisclosureExpandedHeader::collapseRequested, this, toggleStyle);
    m_styleExpanded->contentLayout()->addWidget(styleHeader);
    m_styleExpanded->contentLayout()->addWidget(disclosureDivider(m_styleExpanded));
    m_styleControls = new CameraFrameStyleControls(m_inspector, edited, m_styleExpanded);
    m_styleExpanded->contentLayout()->addWidget(m_styleControls);
    column->addWidget(m_styleExpanded);

    m_layout = makeLayoutCard();
    column->addWidget(m_layout);

    m_segment = plainCameraCard(QStringLiteral("Layout Segment"), std::nullopt, this);
    m_segmentControls = new CameraLayoutSegmentCard(m_inspector, edited, m_segment);
    m_segment->contentLayout()->addWidget(m_segmentControls);
    column->addWidget(m_segment);

    m_subscription = store.subscribe([this](const TimelineEditorStoreChanges& changes) {
        // Playback moves the playhead at every tick; nothing here shows it.
        if (changes.contains(TimelineEditorStoreProperty::project) &&
            !changes.isPlayheadMoveAlone())
            refresh();
    });
    refresh();
}

CameraInspectorView::~CameraInspectorView() = default;

InspectorCardChrome* CameraInspectorView::makePipCard() {
    const KelvarPalette palette = kelvarTheme(nullptr);
    const auto edited = [this] { refresh(); };
    InspectorCardChrome* card = plainCameraCard(QStringLiteral("Camera"), std::nullopt, this);
    card->setObjectName("pictureInPicture");
    QVBoxLayout* body = card->contentLayout();
    m_layoutNote = makeKelvarCaption({}, &KelvarPalette::textSecondary, card);
    m_layoutNote->setObjectName("layoutNote");
    body->addWidget(m_layoutNote);
    m_showPip = makeCameraToggle(m_inspector, CameraInspectorToggle::showWebcamPip,
                                 QStringLiteral("Show Webcam PiP"), QStringLiteral("camera"),
                                 KelvarPhysicalControlSize::regular, true, card, edited);
    m_showPip->setToolTip(QStringLiteral("Show or hide the camera picture-in-picture overlay."));
    body->addWidget(m_showPip);
    m_pipSize = makeCameraSliderRow(m_inspector, CameraInspectorSlider::pipSize, card, edited);
    body->addWidget(m_pipSize);
    auto* shape = new QWidget(card);
    auto* shapeColumn = new QVBoxLayout(shape);
    shapeColumn->setContentsMargins(0, 0, 0, 0);
    shapeColumn->setSpacing(6);
    shapeColumn->addWidget(
        makeKelvarCaption(QStringLiteral("PiP Shape"), &KelvarPalette::textSecondary, shape));
    m_pipShape = makeCameraPicker(m_inspector, CameraInspectorPicker::pipShape, shape, edited);
    m_pipShape->setObjectName("pipShapePicker");
    shapeColumn->addWidget(m_pipShape);
    body->addWidget(shape);
    m_pipCornerRadius =
        makeCameraSliderRow(m_inspector, CameraInspectorSlider::pipCornerRadius, card, edited);
    body->addWidget(m_pipCornerRadius);
    body->addWidget(makeKelvarCaption(QStringLiteral("Drag in preview to position."),
                                      &KelvarPalette::textSecondary, card));
    return card;
}

InspectorCardChrome* CameraInspectorView::makeLayoutCard() {
    InspectorCardChrome* card = plainCameraCard(QStringLiteral("Layout"), std::nullopt, this);
    m_useLayoutTimeline =
        makeCameraToggle(m_inspector, CameraInspectorToggle::useLayoutTimeline,
                         QStringLiteral("Use Layout Timeline"), QStringLiteral("camera.viewfinder"),
                         KelvarPhysicalControlSize::regular, false, card, [this] { refresh(); });
    card->contentLayout()->addWidget(m_useLayoutTimeline);
    m_layoutHint = makeKelvarCaption({}, &KelvarPalette::textSecondary, card);
    m_layoutHint->setObjectName("layoutHint");
    card->contentLayout()->addWidget(m_layoutHint);
    return card;
}

QWidget* CameraInspectorView::card(CameraInspectorCardKind kind) const {
    switch (kind) {
        case CameraInspectorCardKind::noCameraContent:
            return m_noContent;
        case CameraInspectorCardKind::pictureInPicture:
            return m_pip;
        case CameraInspectorCardKind::webcamBackground:
            return m_background;
        case CameraInspectorCardKind::webcamColor:
            return m_color;
        case CameraInspectorCardKind::style:
            return m_inspector.isSectionExpanded(InspectorDisclosureSectionID::cameraStyle)
                       ? static_cast<QWidget*>(m_styleExpanded)
                       : m_styleCollapsed;
        case CameraInspectorCardKind::layout:
            return m_layout;
        case CameraInspectorCardKind::layoutSegment:
            return m_segment;
    }
    return nullptr;
}

void CameraInspectorView::refresh() {
    const std::vector<CameraInspectorCard> cards =
        m_inspector.cards(m_hasCameraContent(m_inspector.store().project()));
    // Every move of the playhead comes here while playing: a card shown before and after is
    // left shown, as hiding and showing it again repaints the whole inspector.
    std::vector<QWidget*> shown;
    for (const CameraInspectorCard& model : cards) shown.push_back(card(model.kind));
    for (QWidget* frame :
         {static_cast<QWidget*>(m_noContent), static_cast<QWidget*>(m_pip),
          static_cast<QWidget*>(m_background), static_cast<QWidget*>(m_color),
          static_cast<QWidget*>(m_styleCollapsed), static_cast<QWidget*>(m_styleExpanded),
          static_cast<QWidget*>(m_layout), static_cast<QWidget*>(m_segment)})
        if (std::find(shown.begin(), shown.end(), frame) == shown.end()) frame->setVisible(false);
    for (const CameraInspectorCard& model : cards) {
        QWidget* frame = card(model.kind);
        showCameraCardGate(frame, m_inspector.isCardEnabled(model), m_inspector.cardOpacity(model));
        frame->setVisible(true);
        if (model.segmentID)
            frame->setProperty("webcamLayoutSegment",
                               QString::fromStdString(model.segmentID->uuidString()));
    }
    if (cards.size() == 1) return;  // the message card alone: no control exists to update

    const std::optional<std::string> note = m_inspector.layoutNote();
    m_layoutNote->setText(note ? QString::fromStdString(*note) : QString());
    m_layoutNote->setVisible(note.has_value());
    showCameraToggle(m_showPip, m_inspector, CameraInspectorToggle::showWebcamPip);
    showCameraSliderRow(m_pipSize, m_inspector.sliderRow(CameraInspectorSlider::pipSize));
    showCameraPicker(m_pipShape, m_inspector, CameraInspectorPicker::pipShape);
    showCameraSliderRow(m_pipCornerRadius,
                        m_inspector.sliderRow(CameraInspectorSlider::pipCornerRadius));

    m_backgroundControls->refresh();
    m_colorControls->refresh();
    m_styleCollapsed->setSummary(QString::fromStdString(m_inspector.cameraStyleSummary()));
    m_styleControls->refresh();
    showCameraToggle(m_useLayoutTimeline, m_inspector, CameraInspectorToggle::useLayoutTimeline);
    m_layoutHint->setText(QString::fromStdString(m_inspector.layoutTimelineHint()));
    if (m_segment->isVisibleTo(this)) m_segmentControls->refresh();
}

}  // namespace vexelo
