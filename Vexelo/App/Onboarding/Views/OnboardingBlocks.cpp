#include "Vexelo/App/Onboarding/Views/OnboardingBlocks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/App/Onboarding/OnboardingRules.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/VexelBrandMark.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

QFont onboardingFont(OnboardingFont font) {
    QFont result = QApplication::font();
    auto set = [&](int points, QFont::Weight weight) {
        result.setPointSize(points);
        result.setWeight(weight);
    };
    switch (font) {
        case OnboardingFont::largeTitle:
            set(22, QFont::Bold);
            break;
        case OnboardingFont::title2:
            set(16, QFont::Bold);
            break;
        case OnboardingFont::title3:
            set(13, QFont::Normal);
            break;
        case OnboardingFont::headline:
            set(11, QFont::DemiBold);
            break;
        case OnboardingFont::subheadline:
            set(10, QFont::DemiBold);
            break;
        case OnboardingFont::callout:
            set(10, QFont::Normal);
            break;
        case OnboardingFont::caption:
            set(9, QFont::Normal);
            break;
        case OnboardingFont::captionSemibold:
            set(9, QFont::DemiBold);
            break;
        case OnboardingFont::caption2:
            set(8, QFont::Normal);
            break;
    }
    return result;
}

QLabel* onboardingLabel(const QString& text, OnboardingFont font, QColor KelvarPalette::*color,
                        bool wraps, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(onboardingFont(font));
    label->setWordWrap(wraps);
    label->setTextFormat(Qt::PlainText);
    bindKelvarLabelColor(label, color);
    return label;
}

QWidget* onboardingStepHeader(const QString& title, const QString& subtitle, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(28, 0, 28, 0);
    layout->setSpacing(10);
    auto* mark = new VexelLogoMark(56, kelvarTheme(parent).textPrimary, header);
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    auto* heading = onboardingLabel(title, OnboardingFont::title2, &KelvarPalette::textPrimary);
    heading->setAlignment(Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("onboarding-step-title"));
    layout->addWidget(heading);
    auto* text =
        onboardingLabel(subtitle, OnboardingFont::callout, &KelvarPalette::textSecondary, true);
    text->setAlignment(Qt::AlignCenter);
    text->setMaximumWidth(520);
    layout->addWidget(text);
    return header;
}

QWidget* onboardingSectionHeader(const QString& title, const QString& subtitle, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(
        onboardingLabel(title, OnboardingFont::headline, &KelvarPalette::textPrimary));
    layout->addWidget(
        onboardingLabel(subtitle, OnboardingFont::caption, &KelvarPalette::textSecondary, true));
    return header;
}

OnboardingCard::OnboardingCard(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    m_content = layout;
}

void OnboardingCard::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = kelvarContinuousRoundedRect(box, 10);
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfaceSecondary, 0.24));
    painter.fillPath(shape, kelvarColorAtOpacity(theme.surfacePrimary, 0.12));
    painter.setPen(QPen(kelvarColorAtOpacity(theme.separator, 0.32), 1));
    painter.drawPath(shape);
}

OnboardingRequirementTag::OnboardingRequirementTag(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setFont(onboardingFont(OnboardingFont::captionSemibold));
    setAlignment(Qt::AlignCenter);
    setObjectName(QStringLiteral("onboarding-requirement-tag"));
}

QSize OnboardingRequirementTag::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 8};
}

void OnboardingRequirementTag::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    const bool required =
        onboardingRequirementTone(text().toStdString()) == OnboardingRequirementTone::destructive;
    const QColor ink = required ? theme.destructive : theme.textSecondary;
    const QColor fill = required ? kelvarColorAtOpacity(theme.destructive, 0.18)
                                 : kelvarColorAtOpacity(theme.controlIdle, 0.18);
    const QColor outline = required ? kelvarColorAtOpacity(theme.destructive, 0.36)
                                    : kelvarColorAtOpacity(theme.separator, 0.18);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath capsule = kelvarContinuousRoundedRect(box, box.height() / 2);
    painter.fillPath(capsule, fill);
    painter.setPen(QPen(outline, 0.75));
    painter.drawPath(capsule);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

OnboardingPermissionTitleLine::OnboardingPermissionTitleLine(const QString& title,
                                                             const QString& requirement,
                                                             QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(
        onboardingLabel(title, OnboardingFont::subheadline, &KelvarPalette::textPrimary));
    m_tag = new OnboardingRequirementTag(requirement, this);
    layout->addWidget(m_tag);
    m_chip = new KelvarChip(QString(), false, this);
    m_chip->setObjectName(QStringLiteral("onboarding-status-chip"));
    layout->addWidget(m_chip);
    layout->addStretch();
}

void OnboardingPermissionTitleLine::setState(PermissionState state) {
    const SettingsChip chip = onboardingPermissionChip(state);
    m_chip->setText(QString::fromStdString(chip.text));
    m_chip->setActive(chip.active);
    m_chip->setAccessibleName(QString::fromStdString(chip.text));
    m_tag->setVisible(showsOnboardingRequirementTag(state));
}

OnboardingStepIndicator::OnboardingStepIndicator(int current, QWidget* parent)
    : QWidget(parent), m_current(current) {
    setObjectName(QStringLiteral("onboarding-step-indicator"));
    setAccessibleName(QString::fromStdString(onboardingStepIndicatorLabel(current)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OnboardingStepIndicator::sizeHint() const {
    return {20 + 7 + 7 + 2 * 7, 7};
}

void OnboardingStepIndicator::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    double x = 0;
    for (int index = 0; index < 3; ++index) {
        const bool current = index == m_current;
        const double width = current ? 20 : 7;
        painter.setBrush(current ? theme.controlActive
                                 : kelvarColorAtOpacity(theme.controlIdle, 0.35));
        painter.drawRoundedRect(QRectF(x, 0, width, 7), 3.5, 3.5);
        x += width + 7;
    }
}

OnboardingRestartNotice::OnboardingRestartNotice(const QString& title, const QString& message,
                                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("onboarding-restart-notice"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* symbol = new QLabel(this);
    symbol->setFixedWidth(16);
    symbol->setProperty("systemImage", QStringLiteral("arrow.clockwise.circle"));
    symbol->setPixmap(kelvarSymbolIcon(QStringLiteral("arrow.clockwise.circle"),
                                       kelvarTheme(parent).controlActive, 12)
                          .pixmap(12, 12));
    heading->addWidget(symbol);
    heading->addWidget(
        onboardingLabel(title, OnboardingFont::captionSemibold, &KelvarPalette::textPrimary));
    heading->addStretch();
    layout->addLayout(heading);
    layout->addWidget(
        onboardingLabel(message, OnboardingFont::caption, &KelvarPalette::textSecondary, true));
    m_relaunch = new QPushButton(QStringLiteral("Relaunch Vexelo"), this);
    m_relaunch->setAccessibleName(QStringLiteral("Relaunch Vexelo"));
    m_relaunch->setProperty("systemImage", QStringLiteral("arrow.clockwise"));
    applyKelvarPhysicalButtonLook(m_relaunch, KelvarPhysicalControlSize::small, true);
    layout->addWidget(m_relaunch, 0, Qt::AlignLeft);
    m_failure = onboardingLabel(QString(), OnboardingFont::caption, &KelvarPalette::warning, true);
    m_failure->hide();
    layout->addWidget(m_failure);
    connect(m_relaunch, &QPushButton::clicked, this, [this] {
        if (onRelaunch) {
            onRelaunch();
            return;
        }
        relaunchVexelo(this, [this](const QString& reason) {
            m_failure->setText(reason);
            m_failure->show();
        });
    });
}

void OnboardingRestartNotice::paintEvent(QPaintEvent*) {
    const KelvarPalette& theme = kelvarTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = kelvarContinuousRoundedRect(box, 10);
    painter.fillPath(shape, kelvarColorAtOpacity(theme.controlActiveSoft, 0.14));
    painter.setPen(QPen(kelvarColorAtOpacity(theme.controlActive, 0.28), 0.75));
    painter.drawPath(shape);
}

}  // namespace vexelo
