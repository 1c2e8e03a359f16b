#include "TerminalPage.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "ScanTestSupport.h"

namespace vexelo::scan_test_support {

namespace {

// Debian's xfonts-base: the file behind the X server's "fixed" alias.
constexpr const char* fixedFontFile = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";

// The family of xterm's bitmap font, loaded once (on the thread that makes the first renderer).
QString fixedFontFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(fixedFontFile);
        const QStringList families =
            id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw std::runtime_error(std::string("cannot load xterm's font from ") + fixedFontFile +
                                     " (Debian's xfonts-base)");
        return families.front();
    }();
    return family;
}

QFont terminalFont(const TerminalLook& look) {
    if (look.font == TerminalFont::xtermFixed) {
        QFont font(fixedFontFamily());
        font.setPixelSize(13);
        font.setStyleStrategy(QFont::PreferBitmap);
        // Another family of that name would draw other pixels.
        if (QFontInfo(font).family() != fixedFontFamily() ||
            QFontMetrics(font).horizontalAdvance(QLatin1Char('M')) != 6)
            throw std::runtime_error("xterm's font does not draw 6x13 cells here");
        return font;
    }
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(look.pixelSize);
    font.setStyleHint(QFont::Monospace);
    return font;
}

std::string tabsExpanded(const std::string& line) {
    std::string expanded;
    for (const char c : line) {
        if (c == '\t') {
            do expanded += ' ';
            while (expanded.size() % 8 != 0);
        } else if (c == '\r' || c == '\n') {
            continue;
        } else {
            expanded +=
                (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) ? '?'
                                                                                               : c;
        }
    }
    return expanded;
}

}  // namespace

std::string terminalLookName(const TerminalLook& look) {
    const std::string font = look.font == TerminalFont::xtermFixed
                                 ? "xterm fixed 6x13"
                                 : "DejaVu Sans Mono " + std::to_string(look.pixelSize) + " px";
    return font + (look.colours == TerminalColours::lightOnDark ? ", light on dark" : "");
}

QRect pixelRect(const TimelineNormalizedRect& region, int width, int height) {
    const int left = static_cast<int>(std::floor(region.x * width));
    const int top = static_cast<int>(std::floor(region.y * height));
    const int right = static_cast<int>(std::ceil((region.x + region.width) * width));
    const int bottom = static_cast<int>(std::ceil((region.y + region.height) * height));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

TerminalRenderer::TerminalRenderer(TerminalLook look) : m_look(look) {
    ensureScanTestApplication();
    const QFont font = terminalFont(look);
    const QFontMetrics metrics(font);
    m_pitch = metrics.height();
    m_ascent = metrics.ascent();
    m_advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
    for (int c = 0; c < 128; ++c)
        m_glyphInk.push_back(c > 0x20 && c < 0x7f ? metrics.boundingRect(QLatin1Char(char(c)))
                                                  : QRect());
}

std::vector<std::string> TerminalRenderer::wrapped(const std::string& line) const {
    const std::string text = tabsExpanded(line);
    std::vector<std::string> rows;
    const std::size_t columns = static_cast<std::size_t>(m_look.columns);
    for (std::size_t at = 0; at < text.size(); at += columns)
        rows.push_back(text.substr(at, columns));
    if (rows.empty()) rows.emplace_back();
    return rows;
}

int TerminalRenderer::rowsPerPage() const {
    return std::max(1, (m_look.height - 2 * m_look.margin) / m_pitch);
}

TerminalPage TerminalRenderer::page(const std::vector<std::string>& lines, std::size_t first,
                                    bool cursor) const {
    TerminalPage page;
    page.firstLine = first;
    const int rowsOnPage = rowsPerPage();
    int row = 0;
    std::size_t k = first;
    for (; k < lines.size(); ++k) {
        const std::vector<std::string> pieces = wrapped(lines[k]);
        if (row > 0 && row + static_cast<int>(pieces.size()) > rowsOnPage) break;
        for (std::size_t p = 0; p < pieces.size(); ++p)
            page.rows.push_back({k, p * static_cast<std::size_t>(m_look.columns), pieces[p],
                                 m_look.margin + m_pitch * row++});
    }
    page.endLine = k;

    // xterm's colours, or those it takes with -rv.
    const bool dark = m_look.colours == TerminalColours::lightOnDark;
    const QColor background = dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
    const QColor foreground = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    QImage image(m_look.width, m_look.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    {
        QPainter painter(&image);
        // A window short of the frame: the desktop around it, and its one-pixel frame.
        if (m_look.left > 0 || m_look.windowWidth > 0) {
            const int windowWidth =
                m_look.windowWidth > 0 ? m_look.windowWidth : m_look.width - m_look.left;
            painter.fillRect(image.rect(), QColor(58, 110, 165));
            painter.fillRect(QRect(m_look.left, 0, windowWidth, m_look.height),
                             QColor(120, 120, 120));
            painter.fillRect(QRect(m_look.left + 1, 0, windowWidth - 2, m_look.height), background);
        }
        painter.setFont(terminalFont(m_look));
        painter.setPen(foreground);
        // Every character in its own cell, as a terminal places them.
        const double x0 = m_look.left + m_look.margin;
        for (const TerminalRow& r : page.rows)
            for (std::size_t c = 0; c < r.text.size(); ++c)
                if (r.text[c] != ' ')
                    painter.drawText(
                        QPointF(x0 + m_advance * static_cast<double>(c), r.top + m_ascent),
                        QString(QLatin1Char(r.text[c])));
        if (cursor && !page.rows.empty()) {
            const TerminalRow& last = page.rows.back();
            const std::size_t column = last.text.size();
            if (column < static_cast<std::size_t>(m_look.columns))
                painter.fillRect(QRectF(x0 + m_advance * static_cast<double>(column), last.top,
                                        m_advance, m_pitch),
                                 foreground);
        }
    }
    page.frame = PixelBuffer(m_look.width, m_look.height);
    for (int y = 0; y < m_look.height; ++y)
        std::memcpy(page.frame.row(y), image.constScanLine(y),
                    static_cast<std::size_t>(m_look.width) * 4);
    return page;
}

void placeBeside(TerminalPage& onto, const TerminalRenderer& renderer, const TerminalPage& page) {
    const TerminalLook& look = renderer.look();
    const int right = look.windowWidth > 0 ? look.left + look.windowWidth : look.width;
    const int width = std::min(right, onto.frame.width()) - look.left;
    if (width <= 0) return;
    for (int y = 0; y < std::min(onto.frame.height(), page.frame.height()); ++y)
        std::memcpy(onto.frame.row(y) + 4 * look.left, page.frame.row(y) + 4 * look.left,
                    static_cast<std::size_t>(width) * 4);
}

QRect TerminalRenderer::ink(const TerminalPage& page, std::size_t line, std::size_t column) const {
    const std::size_t columns = static_cast<std::size_t>(m_look.columns);
    for (const TerminalRow& r : page.rows) {
        if (r.line != line || column < r.firstColumn || column >= r.firstColumn + columns) continue;
        const std::size_t c = column - r.firstColumn;
        if (c >= r.text.size()) return {};
        const unsigned char ch = static_cast<unsigned char>(r.text[c]);
        if (ch >= m_glyphInk.size() || m_glyphInk[ch].isEmpty()) return {};
        const int x = static_cast<int>(
            std::lround(m_look.left + m_look.margin + m_advance * static_cast<double>(c)));
        return m_glyphInk[ch].translated(x, r.top + m_ascent);
    }
    return {};
}

bool TerminalRenderer::covered(const TerminalPage& page, std::size_t line, std::size_t begin,
                               std::size_t end,
                               const std::vector<TimelineNormalizedRect>& regions) const {
    std::vector<QRect> rects;
    for (const TimelineNormalizedRect& region : regions)
        rects.push_back(pixelRect(region, m_look.width, m_look.height));
    for (std::size_t c = begin; c < end; ++c) {
        const QRect glyph = ink(page, line, c).adjusted(1, 1, -1, -1);
        for (int y = glyph.top(); y <= glyph.bottom(); ++y)
            for (int x = glyph.left(); x <= glyph.right(); ++x)
                if (std::none_of(rects.begin(), rects.end(),
                                 [&](const QRect& r) { return r.contains(x, y); }))
                    return false;
    }
    return true;
}

std::vector<bool> TerminalRenderer::hiddenMask(
    const TerminalPage& page, std::size_t line, std::size_t begin, std::size_t end,
    const std::vector<TimelineNormalizedRect>& regions) const {
    std::vector<QRect> rects;
    for (const TimelineNormalizedRect& region : regions)
        rects.push_back(pixelRect(region, m_look.width, m_look.height));
    std::vector<bool> hidden;
    for (std::size_t c = begin; c < end; ++c) {
        const QRect glyph = ink(page, line, c);
        if (glyph.isEmpty()) {
            hidden.push_back(true);
            continue;
        }
        int inside = 0;
        for (int y = glyph.top(); y <= glyph.bottom(); ++y)
            for (int x = glyph.left(); x <= glyph.right(); ++x)
                if (std::any_of(rects.begin(), rects.end(),
                                [&](const QRect& r) { return r.contains(x, y); }))
                    ++inside;
        hidden.push_back(2 * inside >= glyph.width() * glyph.height());
    }
    return hidden;
}

std::size_t TerminalRenderer::hiddenCharacters(
    const TerminalPage& page, std::size_t line, std::size_t begin, std::size_t end,
    const std::vector<TimelineNormalizedRect>& regions) const {
    std::size_t hidden = 0;
    for (std::size_t c = begin; c < end; ++c)
        if (!ink(page, line, c).isEmpty() && hiddenMask(page, line, c, c + 1, regions).front())
            ++hidden;
    return hidden;
}

std::size_t TerminalRenderer::longestReadableRun(
    const TerminalPage& page, std::size_t line, std::size_t begin, std::size_t end,
    const std::vector<TimelineNormalizedRect>& regions) const {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const bool hidden : hiddenMask(page, line, begin, end, regions)) {
        run = hidden ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

bool TerminalRenderer::touched(const TerminalPage& page, std::size_t line,
                               const std::vector<TimelineNormalizedRect>& regions) const {
    for (const TerminalRow& r : page.rows) {
        if (r.line != line || r.text.find_first_not_of(' ') == std::string::npos) continue;
        const int left =
            m_look.left + m_look.margin +
            static_cast<int>(m_advance * static_cast<double>(r.text.find_first_not_of(' ')));
        const int right =
            m_look.left + m_look.margin +
            static_cast<int>(std::ceil(m_advance * static_cast<double>(r.text.size())));
        const QRect band(QPoint(left, r.top), QPoint(right, r.top + m_pitch - 1));
        for (const TimelineNormalizedRect& region : regions) {
            const QRect overlap = pixelRect(region, m_look.width, m_look.height) & band;
            if (overlap.height() > 2 && overlap.width() > 0) return true;
        }
    }
    return false;
}

}  // namespace vexelo::scan_test_support
