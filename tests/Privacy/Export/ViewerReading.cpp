#include "ViewerReading.h"

#include <omp.h>
#include <tesseract/baseapi.h>

#include <QImage>
#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

struct ViewerReading::Engines {
    tesseract::TessBaseAPI block;
    tesseract::TessBaseAPI page;
};

ViewerReading::ViewerReading() : m_engines(std::make_unique<Engines>()) {
    // One thread a reader, its own from the start: readers run side by side, and the
    // recogniser's teams on every core would spin against each other.
    omp_set_max_active_levels(0);
    omp_set_num_threads(1);
    for (tesseract::TessBaseAPI* api : {&m_engines->block, &m_engines->page})
        if (api->Init(nullptr, "eng") != 0)
            throw std::runtime_error("Tesseract's English data could not be loaded");
    m_engines->block.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    m_engines->page.SetPageSegMode(tesseract::PSM_AUTO);
    for (tesseract::TessBaseAPI* api : {&m_engines->block, &m_engines->page})
        api->SetVariable("debug_file", "/dev/null");
}

ViewerReading::~ViewerReading() = default;

std::vector<std::string> ViewerReading::read(const PixelBuffer& frame, int top, int bottom) {
    return read(frame, top, bottom, 0, frame.width());
}

std::vector<std::string> ViewerReading::read(const PixelBuffer& frame, int top, int bottom,
                                             int left, int right) {
    top = std::clamp(top, 0, frame.height());
    bottom = std::clamp(bottom, top, frame.height());
    left = std::clamp(left, 0, frame.width());
    right = std::clamp(right, left, frame.width());
    std::vector<std::string> lines;
    if (bottom <= top || right <= left) return lines;
    const QImage band(frame.row(top) + 4 * left, right - left, bottom - top,
                      static_cast<qsizetype>(frame.bytesPerRow()),
                      QImage::Format_ARGB32_Premultiplied);
    const QImage grey = band.scaled(band.width() * 2, band.height() * 2, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    for (tesseract::TessBaseAPI* api : {&m_engines->block, &m_engines->page}) {
        api->SetImage(grey.constBits(), grey.width(), grey.height(), 1,
                      static_cast<int>(grey.bytesPerLine()));
        std::unique_ptr<char[]> text(api->GetUTF8Text());
        std::istringstream in(text ? text.get() : "");
        for (std::string line; std::getline(in, line);)
            if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
        api->Clear();
    }
    return lines;
}

}  // namespace vexelo
