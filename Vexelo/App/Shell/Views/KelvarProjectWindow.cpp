/*
 * Shows a project package as a plain window with its name, its path and a one-line note, centred
 * on the theme's background. The constructor works everything out from the path once; after that
 * only the colours change, on each repaint.
 */
#include "Vexelo/App/Shell/Views/KelvarProjectWindow.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

QString KelvarProjectWindow::displayName(const QString& packagePath) {
    // Drops only the last suffix: "Demo.v2.pkg" gives "Demo.v2". A path ending in a slash has no
    // file name and gives an empty string.
    return QFileInfo(packagePath).completeBaseName();
}

KelvarProjectWindow::KelvarProjectWindow(const QString& packagePath, QWidget* parent)
    : QMainWindow(parent), m_packagePath(packagePath) {
    setObjectName(QStringLiteral("project-window"));
    // Closing deletes the window, so it must live on the heap, and a plain pointer to it dangles
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString name = displayName(packagePath);
    setWindowTitle(name.isEmpty() ? QStringLiteral("Project") : name);

    // Made without a parent: setCentralWidget below takes ownership, and the layout makes the
    // labels its children.
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(12);
    // Pairs with the equal stretch after the labels, which keeps them vertically centred.
    layout->addStretch(1);

    m_name = new QLabel(name);
    m_name->setObjectName(QStringLiteral("projectName"));
    m_name->setAccessibleName(name);
    QFont nameFont = m_name->font();
    nameFont.setPointSizeF(24);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    m_name->setAlignment(Qt::AlignCenter);

    m_path = new QLabel(packagePath);
    m_path->setObjectName(QStringLiteral("projectPath"));
    m_path->setAccessibleName(packagePath);
    m_path->setAlignment(Qt::AlignCenter);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_path->setFont(kelvarCaptionFont());

    // A plain file at the path counts as not found too.
    const bool exists = QFileInfo(packagePath).isDir();
    const QString note = exists ? QStringLiteral(
                                      "The editor is not built yet: this window only "
                                      "names the project it will edit.")
                                : QStringLiteral("This project package could not be found.");
    m_note = new QLabel(note);
    m_note->setObjectName(QStringLiteral("projectNote"));
    m_note->setAccessibleName(note);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);

    layout->addWidget(m_name);
    layout->addWidget(m_path);
    layout->addWidget(m_note);
    layout->addStretch(1);
    setCentralWidget(content);
    resize(defaultWidth, defaultHeight);
}

void KelvarProjectWindow::paintEvent(QPaintEvent* event) {
    // The labels' colours follow the theme when the window repaints.
    const KelvarPalette& theme = kelvarTheme(this);
    setKelvarLabelColor(m_name, theme.textPrimary);
    setKelvarLabelColor(m_path, theme.textMuted);
    setKelvarLabelColor(m_note, theme.textSecondary);
    QPainter painter(this);
    // Child widgets paint after their parent, and the content leaves its background unfilled, so
    // this colour shows behind the labels.
    painter.fillRect(rect(), theme.appBackground);
    QMainWindow::paintEvent(event);
}

}  // namespace vexelo
