/*
 * Builds the Media tab from two cards: one with the import and record buttons, one with a tile for
 * each item of the project's library. The subscription to the store calls refresh, which compares
 * the library with the copy it last built from and replaces the tiles only if they differ. Buttons
 * go out through m_actions, and a tile's placement buttons edit the store as well. Such an edit
 * can lead back into refresh while the click is still being handled, so old tiles are hidden at
 * once and deleted later.
 */
#include "Vexelo/Editor/Features/Media/Views/ProjectMediaInspectorView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// A library entry's tile: a rounded fill with a thin outline behind its content.
class MediaItemTile : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // Looked up at each paint, so a repaint after a theme change picks up the new colours.
        const KelvarPalette& palette = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Inset by half of the 0.5 outline, which is centred on the path, so the whole line stays
        // inside the tile.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
        painter.fillPath(shape, kelvarColorAtOpacity(palette.surfaceSecondary, 0.28));
        painter.setPen(QPen(kelvarColorAtOpacity(palette.separator, 0.16), 0.5));
        painter.drawPath(shape);
    }
};

// The kind's symbol, 16 points in a 22-point square, in the kind's colour of the current theme.
class MediaKindSymbol : public QWidget {
public:
    MediaKindSymbol(const MediaItemKindLook& look, QWidget* parent)
        : QWidget(parent), m_look(look) {
        setProperty("systemImage", qText(look.symbol));
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& palette = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An offset of 3 on each side centres the symbol: 3 + 16 + 3 = 22.
        paintKelvarSymbol(painter, QRectF(3, 3, 16, 16), qText(m_look.symbol),
                          m_look.color == MediaItemSymbolColor::focusRing ? palette.focusRing
                                                                          : palette.textSecondary);
    }

private:
    // Holds string views, not text. They stay valid because mediaItemKindLook points them at
    // string literals.
    MediaItemKindLook m_look;
};

QPushButton* physicalButton(std::string_view title, std::string_view symbol, std::string_view help,
                            QWidget* parent) {
    auto* button = new QPushButton(qText(title), parent);
    // Buttons with the same title in different tiles share this name; the tile's own name, the
    // item's id, tells them apart.
    button->setObjectName(qText(title));
    button->setAccessibleName(qText(title));
    button->setToolTip(qText(help));
    // The placement buttons pass an empty symbol and so go without the property.
    if (!symbol.empty()) button->setProperty("systemImage", qText(symbol));
    applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::small, false);
    return button;
}

// A label that shows at most `lines` lines and ends the last one with an ellipsis.
class LineLimitedLabel : public QLabel {
public:
    // The whole text stays in m_text, the tooltip and the accessible name, while text() holds the
    // fitted version after a resize. Fitting happens on resize alone, so set the font before the
    // label is laid out, as makeRow does.
    LineLimitedLabel(const QString& text, int lines, QWidget* parent)
        : QLabel(parent), m_text(text), m_lines(lines) {
        setWordWrap(true);
        setToolTip(text);
        setAccessibleName(text);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Fitted from the whole text each time, so words cut at a narrow width come back when the
        // label widens.
        const QString fitted = fitted_(width());
        // Setting the text can start another layout pass; skipping an unchanged text lets that
        // settle.
        if (fitted != text()) setText(fitted);
    }
    // A minimum width of zero lets the panel get narrower than the longest word.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    int heightForWidth(int w) const override {
        const int one = fontMetrics().lineSpacing();
        // With a line spacing of 15 and a limit of two, text that wraps to three lines would ask
        // for 45 and gets 30.
        return std::min(QLabel::heightForWidth(w), one * m_lines);
    }

private:
    // Every line but the last allowed one is broken here, and the last takes all that remains,
    // elided if too wide. Text that runs out sooner ends the loop, so a short name uses one line.
    QString fitted_(int w) const {
        // Without a width there is nothing to fit to.
        if (w <= 0) return m_text;
        const QFontMetrics metrics = fontMetrics();
        QString rest = m_text;
        QStringList shown;
        for (int line = 0; line < m_lines && !rest.isEmpty(); ++line) {
            if (line == m_lines - 1) {
                shown << metrics.elidedText(rest, Qt::ElideRight, w);
                break;
            }
            // The longest prefix that fits, broken at a space when there is one.
            int fit = rest.size();
            while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > w) --fit;
            if (fit < rest.size()) {
                // Looks one character past the fit, so a word that ends exactly at the edge stays
                // whole. If 12 characters of "Team meeting recording" fit, the space at index 12
                // is found and the line is "Team meeting"; searching only the first 12 would break
                // after "Team". With no space, the word is cut at the fit.
                const int space = rest.left(fit + 1).lastIndexOf(QLatin1Char(' '));
                if (space > 0) fit = space + 1;
            }
            // Trimming drops the space at the break, which stays with this line so that the next
            // one starts on a word.
            shown << rest.left(fit).trimmed();
            rest = rest.mid(fit);
        }
        // Explicit line breaks make the label show the lines chosen here.
        return shown.join(QLatin1Char('\n'));
    }

    QString m_text;
    int m_lines;
};

}  // namespace

ProjectMediaInspectorView::ProjectMediaInspectorView(TimelineEditorStore& store,
                                                     ProjectMediaActions actions, QWidget* parent)
    : QWidget(parent), m_store(store), m_actions(std::move(actions)) {
    setAccessibleName(QStringLiteral("Media"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* library = new InspectorCardChrome(9, this);
    library->setObjectName(QStringLiteral("videoLibrary"));
    library->contentLayout()->addWidget(
        inspectorCardHeader(qText(videoLibraryTitle), std::nullopt, library));
    auto* body = new QWidget(library);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(10);
    bodyLayout->addWidget(
        makeKelvarCaption(qText(videoLibraryMessage), &KelvarPalette::textSecondary, body));
    m_import = physicalButton(importVideoTitle, "plus.rectangle.on.folder", importVideoHelp, body);
    m_record = physicalButton(recordSegmentTitle, "record.circle", recordSegmentHelp, body);
    for (QPushButton* button : {m_import, m_record}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bodyLayout->addWidget(button);
    }
    connect(m_import, &QPushButton::clicked, this, [this] {
        // An action may be empty, and the button then does nothing.
        if (m_actions.importMedia) m_actions.importMedia();
    });
    connect(m_record, &QPushButton::clicked, this, [this] {
        if (m_actions.recordSegment) m_actions.recordSegment();
    });
    library->contentLayout()->addWidget(body);
    column->addWidget(library);

    m_projectMedia = new InspectorCardChrome(9, this);
    m_projectMedia->setObjectName(QStringLiteral("projectMedia"));
    m_projectMedia->contentLayout()->addWidget(
        inspectorCardHeader(qText(projectMediaTitle), std::nullopt, m_projectMedia));
    m_rowList = new QWidget(m_projectMedia);
    auto* rows = new QVBoxLayout(m_rowList);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    m_projectMedia->contentLayout()->addWidget(m_rowList);
    column->addWidget(m_projectMedia);
    // Takes up the spare height, so the cards stay at the top.
    column->addStretch(1);

    m_subscription = watchBeyondPlayhead(store, [this] { refresh(); });
    // Fills the list for the first time without waiting for a store change. The row list and its
    // layout must exist by now, since refresh uses both.
    refresh();
}

ProjectMediaInspectorView::~ProjectMediaInspectorView() = default;

void ProjectMediaInspectorView::refresh() {
    const TimelineProject& project = m_store.project();
    std::vector<TimelineMediaItem> library(project.mediaLibrary.begin(),
                                           project.mediaLibrary.end());
    // Store changes that leave the library alone end here and keep the existing tiles. Before the
    // first build m_builtLibrary is empty and equals no library, so even a project without media
    // gets through once.
    if (m_builtLibrary == library) return;
    m_builtLibrary = std::move(library);
    QLayout* layout = m_rowList->layout();
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    while (QLayoutItem* old = layout->takeAt(0)) {
        // A tile's own button may be what changed the library.
        if (QWidget* row = old->widget()) {
            // deleteLater waits for the event loop; until then the old tile would still show among
            // the new ones.
            row->hide();
            row->deleteLater();
        }
        delete old;
    }
    // Hides just the list, so with no media the card keeps its header.
    m_rowList->setVisible(!m_builtLibrary->empty());
    for (const TimelineMediaItem& item : *m_builtLibrary) layout->addWidget(makeRow(item));
}

// Reads the layout, so replaced tiles that still await deletion are not returned.
std::vector<QWidget*> ProjectMediaInspectorView::rows() const {
    std::vector<QWidget*> found;
    QLayout* layout = m_rowList->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* row = layout->itemAt(i)->widget()) found.push_back(row);
    return found;
}

QWidget* ProjectMediaInspectorView::makeRow(const TimelineMediaItem& item) {
    const MediaItemKindLook look = mediaItemKindLook(item.kind);
    auto* tile = new MediaItemTile(m_rowList);
    tile->setObjectName(QString::fromStdString(item.id.uuidString()));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    auto* symbol = new MediaKindSymbol(look, tile);
    symbol->setObjectName(QStringLiteral("symbol"));
    header->addWidget(symbol, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* name = new LineLimitedLabel(QString::fromStdString(item.displayName), 2, tile);
    name->setObjectName(QStringLiteral("displayName"));
    QFont nameFont = kelvarCaptionFont();
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    bindKelvarLabelColor(name, &KelvarPalette::textPrimary);
    texts->addWidget(name);
    auto* detail = new LineLimitedLabel(QString::fromStdString(mediaItemDetailText(item)), 2, tile);
    detail->setObjectName(QStringLiteral("detail"));
    QFont detailFont = kelvarCaptionFont();
    // One point below the caption size, to rank the detail under the name.
    detailFont.setPointSizeF(detailFont.pointSizeF() - 1);
    detail->setFont(detailFont);
    bindKelvarLabelColor(detail, &KelvarPalette::textSecondary);
    texts->addWidget(detail);
    // The stretch gives the texts all the width left beside the fixed symbol.
    header->addLayout(texts, 1);
    column->addLayout(header);

    // An item without a file of its own gets a tile with the header alone.
    if (mediaItemHasPlacementActions(item)) {
        auto* actions = new QHBoxLayout;
        actions->setContentsMargins(0, 0, 0, 0);
        actions->setSpacing(8);
        // Copied for the click handlers, because `item` refers into m_builtLibrary, which a later
        // refresh replaces.
        const Uuid id = item.id;
        for (const auto& [title, help, placement] :
             {std::tuple{appendMediaTitle, appendMediaHelp, MediaItemPlacement::append},
              std::tuple{insertMediaTitle, insertMediaHelp,
                         MediaItemPlacement::insertAtPlayhead}}) {
            QPushButton* button = physicalButton(title, {}, help, tile);
            // A plain copy for the capture, as not every compiler lets a lambda capture a
            // structured binding.
            const MediaItemPlacement how = placement;
            connect(button, &QPushButton::clicked, this, [this, id, how] {
                applyMediaItemPlacement(m_store, id, how, m_actions.placement);
            });
            actions->addWidget(button);
        }
        // Keeps the two buttons at their own width on the left.
        actions->addStretch(1);
        column->addLayout(actions);
    }
    return tile;
}

}  // namespace vexelo
