/*
 * Turns typed hex text into a solid-colour edit, refills the hex fields from the project, and
 * brings a chosen picture into the package as the background. The picture goes in two steps:
 * copyBackgroundImageIntoPackage does the file work and returns a BackgroundImageCopy, then
 * applyBackgroundImageCopy gives that result to the store. Only the second step needs the store,
 * so the first can finish elsewhere before its result is handed over.
 */
#include "Vexelo/Editor/Features/Background/BackgroundColorOperations.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"
#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"
#include "Vexelo/TimelineEditor/Import/UniformType.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// A type that cannot be determined and a lookup that throws both count as "not a picture", so the
// caller has a single refusal to report.
bool isPicture(const std::filesystem::path& file) {
    try {
        const std::optional<UniformType> type = contentTypeOfFile(file);
        return type && type->conformsTo(UniformType::image());
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Every mode but colour takes the gradient branch, so in image and wallpaper mode the fields hold
// the gradient's ends too.
void syncBackgroundHexFields(BackgroundTabState& state, const TimelineProject& project) {
    const TimelineBackgroundSettings& background = project.backgroundSettings;
    if (background.mode == TimelineBackgroundMode::color) {
        state.backgroundPrimaryHex = timelineHexText(background.solidColor);
        state.backgroundSecondaryHex = state.backgroundPrimaryHex;
    } else {
        state.backgroundPrimaryHex = timelineHexText(background.gradientStart);
        state.backgroundSecondaryHex = timelineHexText(background.gradientEnd);
    }
}

bool commitBackgroundPrimaryHex(TimelineEditorStore& store, const BackgroundTabState& state) {
    const std::optional<TimelineRGBAColor> color = timelineColorFromHex(state.backgroundPrimaryHex);
    if (!color) return false;
    return store.apply(TimelineEditOperation::SetBackgroundSolidColor{.value = *color});
}

BackgroundImageCopy copyBackgroundImageIntoPackage(const std::filesystem::path& packageURL,
                                                   const std::filesystem::path& source,
                                                   const PictureDrawingCheck& drawable) {
    // On return exactly one of the two members is set: each refusal and each exception fills
    // `error`, and `relativePath` is assigned last, once the copy has passed its check.
    BackgroundImageCopy result;
    try {
        if (!isPicture(source)) {
            result.error =
                fmt::format("“{}” is not a picture.", validUTF8(source.filename().string()));
            return result;
        }
        createPackageFolder(packageURL, "assets");
        std::string extension = filenameExtension(source);
        if (extension.empty()) extension = "png";
        const std::string name =
            fmt::format("background-{}.{}", Uuid::random().uuidString(), extension);
        const std::string relativePath = "assets/" + name;
        // The fresh name never meets an earlier file; the copy lands whole or not at all.
        copyFileIntoPackageAtomically(source, packageURL, relativePath);
        const std::filesystem::path copy = packageURL / relativePath;
        // The check reads the copy, not the source, so the file judged is the very one the project
        // will name.
        if (const std::optional<std::string> refusal = pictureImportRefusal(copy, {}, drawable)) {
            // The error code keeps a failed delete from throwing, which would replace the refusal
            // text with a file system message.
            std::error_code ignored;
            std::filesystem::remove(copy, ignored);
            result.error = fmt::format("“{}” cannot be drawn: {}.",
                                       validUTF8(source.filename().string()), *refusal);
            return result;
        }
        result.relativePath = relativePath;
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    return result;
}

void applyBackgroundImageCopy(TimelineEditorStore& store, const BackgroundImageCopy& copy) {
    // The path decides between success and failure; `error` is read only when there is no path.
    if (!copy.relativePath) {
        store.setBackgroundImageError(std::string(backgroundImageErrorPrefix) +
                                      copy.error.value_or("Unknown error."));
        return;
    }
    store.apply(TimelineEditOperation::SetBackgroundImageAssetPath{.value = *copy.relativePath});
}

}  // namespace vexelo
