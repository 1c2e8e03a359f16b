#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace vexelo {

namespace {

// Qt wraps rich text tooltips to the width of a table cell; this keeps them to the kit's width.
QString limitedWidthToolTip(const QString& text, int maximumWidth) {
    if (text.isEmpty()) return {};
    return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
        .arg(maximumWidth)
        .arg(text.toHtmlEscaped());
}

}  // namespace

KelvarPhysicalSegmentedPicker::KelvarPhysicalSegmentedPicker(std::vector<Option> options,
                                                             LayoutPreset preset, int controlHeight,
                                                             int itemSpacing,
                                                             int horizontalContentPadding,
                                                             QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(itemSpacing);
    for (size_t i = 0; i < options.size(); ++i) {
        auto* segment = new QPushButton(options[i].title, this);
        segment->setObjectName(options[i].title);
        segment->setCheckable(true);
        segment->setFixedHeight(controlHeight);
        segment->setStyleSheet(QStringLiteral("padding-left: %1px; padding-right: %1px;")
                                   .arg(horizontalContentPadding));
        segment->setSizePolicy(
            preset == LayoutPreset::fill ? QSizePolicy::Expanding : QSizePolicy::Fixed,
            QSizePolicy::Fixed);
        segment->setToolTip(limitedWidthToolTip(options[i].helpText, helpTextMaximumWidth));
        segment->setAccessibleDescription(options[i].helpText);
        if (!options[i].systemImage.isEmpty())
            segment->setProperty("systemImage", options[i].systemImage);
        segment->installEventFilter(this);
        const int index = static_cast<int>(i);
        connect(segment, &QPushButton::clicked, this, [this, index] {
            // The model decides what is selected; show the old selection until it answers.
            setSelectedIndex(m_selectedIndex);
            emit optionPicked(index);
        });
        row->addWidget(segment);
        m_segments.push_back(segment);
    }
    if (preset == LayoutPreset::scrollable) row->addStretch(1);
}

void KelvarPhysicalSegmentedPicker::setSelectedIndex(int index) {
    m_selectedIndex = index;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const QSignalBlocker blocker(m_segments[i]);
        m_segments[i]->setChecked(static_cast<int>(i) == index);
    }
}

bool KelvarPhysicalSegmentedPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        for (size_t i = 0; i < m_segments.size(); ++i)
            if (m_segments[i] == watched)
                m_hoveredIndex = event->type() == QEvent::Enter ? static_cast<int>(i) : -1;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vexelo
