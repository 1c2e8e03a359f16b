#pragma once

// A 20-second project for the overlays tab's tests: no annotations, presets or canvas assets,
// and a store over it whose preset library lives in a folder of the test's own (or nowhere).

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationPresets.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::annotation_tab_testing {

inline TimelineProject emptyOverlaysProject(double duration = 20, double playhead = 5) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    project.annotations = {};
    project.annotationPresets = {};
    project.annotationDefaultPresets = {};
    project.visualAssets = {};
    project.selectedAnnotationID.reset();
    project.selectedVisualAssetID.reset();
    project.watermarkSettings.imageAssetPath.reset();
    project.duration = duration;
    project.outPoint = duration;
    project.playhead = playhead;
    return project;
}

// A fresh folder under the temporary directory, removed with the object.
struct ScratchFolder {
    ScratchFolder() {
        static std::atomic<int> counter{0};
        path = std::filesystem::temp_directory_path() /
               ("vexelo-annotation-tab-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

inline std::unique_ptr<TimelineEditorStore> overlaysStore(
    const TimelineProject& project, const std::filesystem::path& libraryFolder = {}) {
    TimelineEditorStoreEnvironment environment;
    environment.annotationPresetLibraryFolder = libraryFolder;
    return std::make_unique<TimelineEditorStore>(project, std::move(environment));
}

// Times count up by one second from 1000 and ids from 200, so each call is told apart.
inline AnnotationPresetClock steppingPresetClock() {
    auto tick = std::make_shared<int>(0);
    auto id = std::make_shared<std::uint8_t>(200);
    return {[tick] { return Date{1000.0 + (*tick)++}; },
            [id] { return fixtures::fixtureID((*id)++); }};
}

}  // namespace vexelo::annotation_tab_testing
