/*
 * Counts the annotations, asset instances and watermarks the project holds now and joins them into
 * one line.
 */
#include "Vexelo/Editor/Features/Annotations/AnnotationsTabTexts.h"

#include "Vexelo/Foundation/CountedNoun.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

std::string overlaysSummaryLine(const TimelineProject& project) {
    const auto& path = project.watermarkSettings.imageAssetPath;
    // An absent path and an empty one both mean no watermark, so this is 0 or 1.
    const int watermarks = path && !path->empty() ? 1 : 0;
    return countedNoun(static_cast<long long>(project.annotations.size()), "annotation") +
           " \u2022 " +
           countedNoun(static_cast<long long>(project.visualAssets.size()), "asset instance") +
           " \u2022 " + countedNoun(watermarks, "watermark");
}

}  // namespace vexelo
