// Cost of drawing one live caption over a 1080p preview frame, per subtitle look. The baseline is
// the plain boxed look; the outline looks draw up to 160 copies of the text and the shadow looks
// blur a layer, so their ratios show what those effects add per preview frame.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/Export/Overlays/ExportSubtitleBurnIn.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    using namespace vexelo;

    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    TimelineSubtitleSegment cue;
    cue.end = 1;
    cue.text = "Here we open the settings and paste the key into the field";
    const auto drawMs = [&](const SubtitleStyleSettings& style) {
        return 1000 * bench::bestSeconds(15, [&] {
                   frame.fill(Qt::black);
                   QPainter painter(&frame);
                   TimelineExporter::drawSubtitle(painter, cue, style, 1920, 1080);
               });
    };

    struct Look {
        const char* name;
        SubtitleStyleSettings style;
    };
    SubtitleStyleSettings widestOutline = styleSettings(TimelineSubtitleStylePreset::pop);
    widestOutline.strokeWidth = 8;
    widestOutline.shadowRadius = 30;
    const std::vector<Look> looks = {
        {"clean (baseline)", styleSettings(TimelineSubtitleStylePreset::clean)},
        {"minimal (shadow)", styleSettings(TimelineSubtitleStylePreset::minimal)},
        {"pop (outline 5 + shadow)", styleSettings(TimelineSubtitleStylePreset::pop)},
        {"outline 8 + shadow 30", widestOutline},
    };
    const double baseline = drawMs(looks.front().style);
    std::printf("caption on a 1080p frame, best of 15\n");
    for (const Look& look : looks) {
        const double ms = look.name == looks.front().name ? baseline : drawMs(look.style);
        std::printf("  %-26s %7.2f ms  %5.1fx baseline\n", look.name, ms, ms / baseline);
    }
    return 0;
}
