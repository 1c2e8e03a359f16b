/*
 * Turns a symbol name, a colour and a size into a QIcon by filling a colour into an SVG fragment
 * and rendering it. Both public functions read one fixed table, so hasRecordingWindowSymbol is
 * true for exactly the names that recordingWindowSymbol can draw. Only the table outlives a call:
 * the SVG text and its two pixmaps are built anew for each icon.
 */
#include "Vexelo/App/RecordingWindow/Views/RecordingWindowSymbols.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <map>

namespace vexelo {

namespace {

// 24 x 24 drawings; "C" stands for the colour.
const std::map<QString, QString>& recordingSymbolDrawings() {
    // Built on the first call and kept until the program ends, so references and iterators into it
    // stay valid. Each entry is only the inside of an svg element. The colour must be a whole
    // quoted attribute value, because the quotes are part of what gets replaced; a bare C inside
    // path data would be left alone.
    static const std::map<QString, QString> drawings = {
        {"record.circle",
         "<circle cx='12' cy='12' r='9.5' fill='none' stroke='C' stroke-width='2'/>"
         "<circle cx='12' cy='12' r='5' fill='C'/>"},
        {"stop.fill", "<rect x='5' y='5' width='14' height='14' rx='2.5' fill='C'/>"},
        {"pause.fill",
         "<rect x='6' y='4.5' width='4' height='15' rx='1.2' fill='C'/>"
         "<rect x='14' y='4.5' width='4' height='15' rx='1.2' fill='C'/>"},
        {"play.fill",
         "<path d='M7 4.5 L19.5 12 L7 19.5 Z' fill='C' stroke='C' "
         "stroke-linejoin='round' stroke-width='1.5'/>"},
        {"gearshape",
         "<circle cx='12' cy='12' r='3.2' fill='none' stroke='C' stroke-width='2'/>"
         "<path d='M12 2.5 v3 M12 18.5 v3 M2.5 12 h3 M18.5 12 h3 M5.3 5.3 l2.1 2.1 M16.6 16.6 "
         "l2.1 2.1 M5.3 18.7 l2.1 -2.1 M16.6 7.4 l2.1 -2.1' stroke='C' stroke-width='2.2' "
         "stroke-linecap='round'/>"
         "<circle cx='12' cy='12' r='6.8' fill='none' stroke='C' stroke-width='2'/>"},
        {"film.stack",
         "<rect x='3' y='7' width='15' height='13' rx='2' fill='none' stroke='C' "
         "stroke-width='1.8'/><path d='M6 4 h13 a2 2 0 0 1 2 2 v10' fill='none' stroke='C' "
         "stroke-width='1.8'/><path d='M3 11 h15 M3 16 h15 M8 7 v13 M13 7 v13' stroke='C' "
         "stroke-width='1.2'/>"},
        {"folder",
         "<path d='M3 6.5 a1.5 1.5 0 0 1 1.5 -1.5 h5 l2 2.5 h8 a1.5 1.5 0 0 1 1.5 1.5 v9.5 a1.5 "
         "1.5 0 0 1 -1.5 1.5 h-15 a1.5 1.5 0 0 1 -1.5 -1.5 z' fill='none' stroke='C' "
         "stroke-width='1.8' stroke-linejoin='round'/>"},
        {"clock.arrow.circlepath",
         "<path d='M4.5 12 a7.5 7.5 0 1 0 2.2 -5.3' fill='none' stroke='C' stroke-width='1.8' "
         "stroke-linecap='round'/><path d='M3.5 4.5 v4 h4' fill='none' stroke='C' "
         "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'/>"
         "<path d='M12 8 v4.5 l3 2' fill='none' stroke='C' stroke-width='1.8' "
         "stroke-linecap='round'/>"},
        {"arrow.up.forward",
         "<path d='M7 17 L17 7 M9 7 h8 v8' fill='none' stroke='C' stroke-width='2.2' "
         "stroke-linecap='round' stroke-linejoin='round'/>"},
        {"tray",
         "<path d='M3 13 l3 -8 h12 l3 8 v6 h-18 z M3 13 h5 l1.5 2.5 h5 l1.5 -2.5 h5' "
         "fill='none' stroke='C' stroke-width='1.8' stroke-linejoin='round'/>"},
        {"plus.rectangle.on.folder",
         "<path d='M3 7 a1.5 1.5 0 0 1 1.5 -1.5 h4.5 l2 2 h8.5 a1.5 1.5 0 0 1 1.5 1.5 v9 a1.5 1.5 "
         "0 0 1 -1.5 1.5 h-15 a1.5 1.5 0 0 1 -1.5 -1.5 z' fill='none' stroke='C' "
         "stroke-width='1.8'/><path d='M12 10.5 v6 M9 13.5 h6' stroke='C' stroke-width='1.8' "
         "stroke-linecap='round'/>"},
        {"checklist",
         "<path d='M4 6.5 l1.5 1.5 l3 -3 M4 12.5 l1.5 1.5 l3 -3 M4 18.5 l1.5 1.5 l3 -3' "
         "fill='none' stroke='C' stroke-width='1.7' stroke-linecap='round' "
         "stroke-linejoin='round'/><path d='M11 7 h9 M11 13 h9 M11 19 h9' stroke='C' "
         "stroke-width='1.7' stroke-linecap='round'/>"},
        {"vexelo.mark",
         "<path d='M3 5 L12 20 L21 5' fill='none' stroke='C' stroke-width='3.2' "
         "stroke-linecap='round' stroke-linejoin='round'/><circle cx='12' cy='6.5' r='2.2' "
         "fill='C'/>"},
    };
    return drawings;
}

}  // namespace

// Names must match exactly, letter case included.
bool hasRecordingWindowSymbol(const QString& name) {
    return recordingSymbolDrawings().count(name) > 0;
}

QIcon recordingWindowSymbol(const QString& name, const QColor& color, int pointSize) {
    const auto found = recordingSymbolDrawings().find(name);
    if (found == recordingSymbolDrawings().end()) return {};
    // A copy, as the shared table has to keep its placeholders for the next colour.
    QString body = found->second;
    // HexRgb leaves the alpha out, so it goes in separately as the opacity below: QColor(255, 136,
    // 0, 128) gives '#ff8800' here and an opacity of about 0.5.
    body.replace(QStringLiteral("'C'"), QStringLiteral("'%1'").arg(color.name(QColor::HexRgb)));
    // The body goes in last, so no later arg() call can replace anything inside it.
    const QString svg = QStringLiteral(
                            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' "
                            "opacity='%1'>%2</svg>")
                            .arg(color.alphaF())
                            .arg(body);
    QSvgRenderer renderer(svg.toUtf8());
    QIcon icon;
    // With a pointSize of 16 this makes 16 x 16 and 32 x 32 pixels, both 16 logical units wide,
    // and QIcon picks the one that suits the screen.
    for (int scale : {1, 2}) {
        QPixmap pixmap(pointSize * scale, pointSize * scale);
        // A new pixmap's contents are undefined, so it is cleared before the drawing is laid on
        // it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        // Set only after drawing: until then the painter works in plain pixels, and the drawing
        // fills the whole pixmap.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace vexelo
