#include "Vexelo/Editor/Features/Annotations/AnnotationsTabTexts.h"

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

std::string overlaysSummaryLine(const TimelineProject& project) {
    const auto& path = project.watermarkSettings.imageAssetPath;
    const int watermarks = path && !path->empty() ? 1 : 0;
    return std::to_string(project.annotations.size()) + " annotation(s) \u2022 " +
           std::to_string(project.visualAssets.size()) + " asset instance(s) \u2022 " +
           std::to_string(watermarks) + " watermark";
}

}  // namespace vexelo
