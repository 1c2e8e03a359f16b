/*
 * Declares the one concrete VisionModule, whose image operations and three factories are defined
 * across the module's sources. The class adds no data members and its methods are const, so state
 * that must last between calls, such as a loaded model or the previous frame's result, lives in
 * the objects the factories hand out. The caller owns those through unique_ptr.
 */
#pragma once

// The vision module's side of VisionModule.h.

#include "Vexelo/Platform/Modules/VisionModule.h"

namespace vexelo::vision {

class ImageKernels : public VisionModule {
public:
    void gaussianBlur(const VisionPixels& source, const VisionPixels& target,
                      double radius) const override;
    void gaussianBlur(const VisionPlane& source, const VisionPlane& target,
                      double radius) const override;
    void morphologyMaximum(const VisionPlane& source, const VisionPlane& target,
                           const std::uint8_t* element, int radius) const override;
    void lanczosScale(const VisionPlane& source, const VisionPlane& target) const override;
    bool transformOpaque(const VisionPixels& picture, const float matrix[4][5]) const override;
    void blendWithMask(const VisionPixels& foreground, const VisionPixels& background,
                       const VisionPlane& mask, const VisionPixels& target) const override;
    void resize(const VisionPixels& source, const VisionPixels& target,
                bool shrinking) const override;

    std::unique_ptr<VisionTextRecognizer> makeTextRecognizer(std::string& error) const override;
    // Null on failure, with the failed stage in error; success empties error.
    std::unique_ptr<VisionSpeechDecoder> makeSpeechDecoder(const std::string& acousticModel,
                                                           const std::string& languageModel,
                                                           const std::string& dictionary,
                                                           std::string& error) const override;
    // Takes no error string: an empty or unloadable face file still gives a segmenter, whose
    // hasFaceModel() is then false.
    std::unique_ptr<VisionPersonSegmenter> makePersonSegmenter(
        int workingWidth, int iterations, int detectionInterval,
        const std::string& faceDetectorFile) const override;
};

}  // namespace vexelo::vision
