#pragma once

// A camera capture session: one camera input and one video-data output, a size preset, and a
// reader thread that opens the camera through libavformat, decodes its frames, converts them to
// 32-bit BGRA at the session's size and hands them to the output. The output delivers frames to
// its delegate on its own named thread and, when asked to, discards frames that arrive while the
// delegate is still busy instead of queueing them.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Vexelo/Platform/Camera/CameraDevice.h"

namespace vexelo {

enum class CameraSessionPreset { high, medium, vga640x480, low };

// The platform's own name of each preset, as the webcam status shows it.
std::string_view cameraSessionPresetName(CameraSessionPreset preset);

constexpr std::uint32_t cameraPixelFormatBGRA = 0x42475241;  // "BGRA"

struct CameraSampleBuffer {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::uint32_t pixelFormat = cameraPixelFormatBGRA;
    double presentationTime = 0;  // seconds of the camera's clock
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;
};

class CameraDeviceInput {
public:
    // Throws CameraError when the camera cannot be opened by this user.
    static std::shared_ptr<CameraDeviceInput> create(std::shared_ptr<CameraDevice> device);
    const std::shared_ptr<CameraDevice>& device() const { return m_device; }

private:
    explicit CameraDeviceInput(std::shared_ptr<CameraDevice> device)
        : m_device(std::move(device)) {}
    std::shared_ptr<CameraDevice> m_device;
};

class CameraVideoDataOutput {
public:
    struct Delegate {
        std::function<void(const CameraSampleBuffer&)> didOutput;
        std::function<void()> didDrop;
    };

    CameraVideoDataOutput() = default;
    ~CameraVideoDataOutput();
    CameraVideoDataOutput(const CameraVideoDataOutput&) = delete;
    CameraVideoDataOutput& operator=(const CameraVideoDataOutput&) = delete;

    bool alwaysDiscardsLateVideoFrames = false;
    std::uint32_t pixelFormat = cameraPixelFormatBGRA;

    // Delivery runs on a thread named `queueLabel`; an empty delegate stops delivery.
    void setSampleBufferDelegate(Delegate delegate, const std::string& queueLabel);

    // From the session's reader.
    void receive(CameraSampleBuffer frame);

private:
    void deliver();
    void stopDelivery();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Delegate m_delegate;
    std::deque<CameraSampleBuffer> m_pending;
    bool m_stopping = false;
    std::thread m_thread;
};

class CameraCaptureSession {
public:
    CameraCaptureSession();
    ~CameraCaptureSession();
    CameraCaptureSession(const CameraCaptureSession&) = delete;
    CameraCaptureSession& operator=(const CameraCaptureSession&) = delete;

    void beginConfiguration();
    void commitConfiguration();

    bool canAddInput(const std::shared_ptr<CameraDeviceInput>& input) const;
    void addInput(std::shared_ptr<CameraDeviceInput> input);
    void removeInput(const std::shared_ptr<CameraDeviceInput>& input);
    bool canAddOutput(const std::shared_ptr<CameraVideoDataOutput>& output) const;
    void addOutput(std::shared_ptr<CameraVideoDataOutput> output);
    void removeOutput(const std::shared_ptr<CameraVideoDataOutput>& output);

    // Without an input every preset is taken; with one, the camera must offer a size for it.
    bool canSetSessionPreset(CameraSessionPreset preset) const;
    void setSessionPreset(CameraSessionPreset preset);
    CameraSessionPreset sessionPreset() const;

    // Opens the camera and starts reading; blocks until the camera is open or has failed.
    void startRunning();
    void stopRunning();
    bool isRunning() const;
    // Why the last start did not run; empty after a successful one.
    std::string lastError() const;

private:
    struct Reader;
    std::optional<CameraFormat> presetFormat(const CameraDevice& device,
                                             CameraSessionPreset preset) const;

    mutable std::mutex m_mutex;
    std::shared_ptr<CameraDeviceInput> m_input;
    std::shared_ptr<CameraVideoDataOutput> m_output;
    CameraSessionPreset m_preset = CameraSessionPreset::high;
    std::unique_ptr<Reader> m_reader;
    std::string m_lastError;
};

}  // namespace vexelo
