/*
 * Builds a play button over an error caption and hands back the block, the button and a function
 * that refreshes the caption. A click runs play first and reads lastError after it, so a failure
 * recorded before play returns shows at once; one that comes later needs another call of
 * showError.
 */
#include "Vexelo/Editor/Inspector/Views/InspectorSoundPreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

InspectorSoundPreview makeInspectorSoundPreview(
    const QString& title, std::function<void()> play,
    std::function<std::optional<std::string>()> lastError, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* button = new QPushButton(title, block);
    button->setObjectName(title);
    button->setAccessibleName(title);
    button->setIcon(
        kelvarSymbolIcon(QStringLiteral("play.fill"), kelvarTheme(parent).textPrimary, 12));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(button);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    auto* error = makeKelvarCaption({}, &KelvarPalette::destructive, block);
    error->setObjectName(QStringLiteral("soundPreviewError"));
    error->setWordWrap(true);
    column->addWidget(error);
    // Holds a plain pointer to the caption, so no copy of this function may be called once the
    // block is destroyed. With no lastError function the caption is simply hidden.
    auto showError = [error, lastError = std::move(lastError)] {
        const std::optional<std::string> message = lastError ? lastError() : std::nullopt;
        error->setVisible(message.has_value());
        if (message) error->setText(QString::fromStdString(*message));
    };
    QObject::connect(button, &QPushButton::clicked, block, [play = std::move(play), showError] {
        if (play) play();
        showError();
    });
    return {.widget = block, .button = button, .showError = showError};
}

}  // namespace vexelo
