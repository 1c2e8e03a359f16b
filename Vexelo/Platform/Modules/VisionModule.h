#pragma once

// What the vision module offers (OpenCV, Tesseract with Leptonica, pocketsphinx): the program
// does not link those libraries, so they load only when a feature first needs one. Only plain
// types cross: pixels as pointers and strides, results as standard containers. The program
// refuses a module built from another version of this file.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexelo {

struct VisionPixels {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;
};

// Row-major floats, width × height.
struct VisionPlane {
    float* values = nullptr;
    int width = 0;
    int height = 0;
};

// Box in pixels of the recognised picture, top-left origin.
struct VisionTextBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct VisionTextSymbol {
    VisionTextBox box;
    std::string text;
};

struct VisionTextWord {
    VisionTextBox box;
    std::string text;
    // The word's characters with their boxes; their texts make up `text`.
    std::vector<VisionTextSymbol> symbols;
};

struct VisionTextLine {
    VisionTextBox box;
    std::string text;
    // As the recogniser gives it, 0 … 100.
    float confidence = 0;
    std::vector<VisionTextWord> words;
};

// How small text is read: the recogniser reads text best when its lines stand about
// `readingLineHeight` pixels high, and a screen's terminal fonts (11 to 14 pixels, or a bitmap
// font's one-pixel strokes) misread at their own size. A block of text whose lines are no higher
// than half that is read enlarged, by the whole factor (at most `largestScale`: three times
// reads xterm's font worse than twice) that brings them nearest; 0 reads everything at its own
// size.
struct VisionTextScaling {
    int readingLineHeight = 28;
    int largestScale = 2;
    // The picture is a band of a frame's rows around what changed there: blocks of about one
    // height side by side on its rows are pieces of one line (a prompt and the key typed after
    // it), read at one scale.
    bool band = false;
};

// French and English text recognition, one thread at a time.
class VisionTextRecognizer {
public:
    enum class Outcome { recognized, cancelled, failed };
    virtual ~VisionTextRecognizer() = default;
    // Lines of an 8-bit grey picture in reading order, their boxes on the picture's own pixels
    // also where they were read enlarged; stops early once `cancelled` is true.
    virtual Outcome recognize(const std::uint8_t* grey, int width, int height,
                              const VisionTextScaling& scaling, const std::atomic<bool>* cancelled,
                              std::vector<VisionTextLine>& lines) = 0;
};

struct VisionSpeechWord {
    // As the recogniser writes it, fillers and alternates included.
    std::string word;
    // 10 ms frames from the start of the utterance.
    int firstFrame = 0;
    int lastFrame = 0;
};

// One loaded speech model, one utterance at a time.
class VisionSpeechDecoder {
public:
    virtual ~VisionSpeechDecoder() = default;
    // The words of one utterance of 16 kHz mono samples; false when it failed, `error` then
    // "start" (the utterance could not start) or "audio" (the samples were refused).
    virtual bool recognize(const std::int16_t* samples, std::size_t count,
                           std::vector<VisionSpeechWord>& words, std::string& error) = 0;
};

// The face-seeded person segmentation of one camera stream.
class VisionPersonSegmenter {
public:
    virtual ~VisionPersonSegmenter() = default;
    // Whether the face detector file could be read.
    virtual bool hasFaceModel() const = 0;
    // The soft matte of a BGRA frame at the working size; false with `error` when it failed.
    virtual bool segment(const VisionPixels& frame, std::vector<float>& matte, int& matteWidth,
                         int& matteHeight, std::string& error) = 0;
};

class VisionModule {
public:
    // Targets are sized by the caller; a target may be its source where both are planes.
    virtual void gaussianBlur(const VisionPixels& source, const VisionPixels& target,
                              double radius) const = 0;
    virtual void gaussianBlur(const VisionPlane& source, const VisionPlane& target,
                              double radius) const = 0;
    // The maximum over the structuring element: (2 radius + 1)² bytes, 1 where it reaches.
    virtual void morphologyMaximum(const VisionPlane& source, const VisionPlane& target,
                                   const std::uint8_t* element, int radius) const = 0;
    virtual void lanczosScale(const VisionPlane& source, const VisionPlane& target) const = 0;
    // Rows are output B, G, R, A over input B, G, R, A and a constant (in 0 … 255); false, with
    // the picture untouched, when it is not opaque.
    virtual bool transformOpaque(const VisionPixels& picture, const float matrix[4][5]) const = 0;
    // foreground × clamp(mask) + background × (1 − clamp(mask)); an empty background is clear.
    virtual void blendWithMask(const VisionPixels& foreground, const VisionPixels& background,
                               const VisionPlane& mask, const VisionPixels& target) const = 0;
    // Area averaging (`shrinking`) or bilinear.
    virtual void resize(const VisionPixels& source, const VisionPixels& target,
                        bool shrinking) const = 0;

    // Nothing, with `error`, when the recognition data cannot be loaded.
    virtual std::unique_ptr<VisionTextRecognizer> makeTextRecognizer(std::string& error) const = 0;
    // Nothing when the model cannot be loaded, `error` then "settings" (refused) or "model".
    virtual std::unique_ptr<VisionSpeechDecoder> makeSpeechDecoder(const std::string& acousticModel,
                                                                   const std::string& languageModel,
                                                                   const std::string& dictionary,
                                                                   std::string& error) const = 0;
    virtual std::unique_ptr<VisionPersonSegmenter> makePersonSegmenter(
        int workingWidth, int iterations, int detectionInterval,
        const std::string& faceDetectorFile) const = 0;

protected:
    ~VisionModule() = default;
};

// The vision module, loaded on the first call (which may take a while: call it off the GUI
// thread); nothing when it cannot be loaded, `visionModuleError` then saying why.
const VisionModule* visionModule();
const std::string& visionModuleError();
// Starts loading it on a thread of its own, for a feature whose first use may come on the GUI
// thread.
void preloadVisionModule();

}  // namespace vexelo
