/*
 * Moves camera frames through two threads. startRunning opens the camera on the caller's thread,
 * then the reader thread decodes, thins out and converts frames and passes each to the output,
 * whose own thread calls the delegate. The session's mutex guards its configuration and the
 * reader's ownership, and the output has a separate mutex for its queue, so a busy delegate does
 * not hold up the reading. The reader takes its input, size, rate and output at the start, so
 * later changes to the session count from the next start.
 */
#include "Vexelo/Platform/Camera/CameraCaptureSession.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/version.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "Vexelo/Foundation/FileDescriptor.h"

namespace vexelo {

std::string_view cameraSessionPresetName(CameraSessionPreset preset) {
    switch (preset) {
        case CameraSessionPreset::high:
            return "High";
        case CameraSessionPreset::medium:
            return "Medium";
        case CameraSessionPreset::vga640x480:
            return "640x480";
        case CameraSessionPreset::low:
            return "Low";
    }
    return {};
}

std::shared_ptr<CameraDeviceInput> CameraDeviceInput::create(std::shared_ptr<CameraDevice> device) {
    if (!device) throw CameraError("No camera.");
    if (device->inputFormatName() == "v4l2") {
        // Opened here only to find out early whether this user may use the camera; the descriptor
        // is not passed on, and the reader opens the camera again by its URL.
        FileDescriptor fd(::open(device->inputURL().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid()) throw CameraError(device->inputURL() + ": " + std::strerror(errno));
    }
    return std::shared_ptr<CameraDeviceInput>(new CameraDeviceInput(std::move(device)));
}

// ---- output

CameraVideoDataOutput::~CameraVideoDataOutput() {
    stopDelivery();
}

void CameraVideoDataOutput::stopDelivery() {
    {
        // The flag is set under the mutex, or the delivery thread could test it, miss the change
        // and then sleep through the notification.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void CameraVideoDataOutput::setSampleBufferDelegate(Delegate delegate,
                                                    const std::string& queueLabel) {
    // Must come before the lock is taken: the delivery thread needs the mutex to see the stop
    // flag, so joining it with the mutex held would never return.
    stopDelivery();
    std::lock_guard lock(m_mutex);
    m_stopping = false;
    // Frames still waiting for the former delegate are forgotten without a didDrop call.
    m_pending.clear();
    m_delegate = std::move(delegate);
    if (!m_delegate.didOutput && !m_delegate.didDrop) return;
    // Linux allows 15 characters in a thread name and refuses a longer one outright, so
    // "camera-frame-delivery" becomes "camera-frame-de".
    m_thread = std::thread([this, name = queueLabel.substr(0, 15)] {
        pthread_setname_np(pthread_self(), name.c_str());
        deliver();
    });
}

void CameraVideoDataOutput::receive(CameraSampleBuffer frame) {
    std::size_t dropped = 0;
    std::function<void()> didDrop;
    {
        std::lock_guard lock(m_mutex);
        // Without a delegate there is no delivery thread, and frames are let go here instead of
        // piling up.
        if (!m_thread.joinable() || m_stopping) return;
        // The delegate has not taken the last frame yet: it is late, and the newer one wins.
        // Drops are told at once, on the reader, since the delivery thread may be the one stuck.
        if (alwaysDiscardsLateVideoFrames && !m_pending.empty()) {
            dropped = m_pending.size();
            m_pending.clear();
            didDrop = m_delegate.didDrop;
        }
        // While the delegate works on frame 1, frame 2 waits here; if late frames are discarded,
        // frame 3 then replaces frame 2 and didDrop is called once. Otherwise both wait their
        // turn.
        m_pending.push_back(std::move(frame));
    }
    m_wake.notify_one();
    // Called through the copy taken under the lock, so a slow callback does not keep the mutex
    // from the delivery thread.
    for (std::size_t i = 0; i < dropped && didDrop; ++i) didDrop();
}

void CameraVideoDataOutput::deliver() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_pending.empty(); });
        // Stopping wins over waiting frames: those left in the queue are not delivered.
        if (m_stopping) return;
        CameraSampleBuffer frame = std::move(m_pending.front());
        m_pending.pop_front();
        // The frame has left the queue and the mutex is free during the callback, so receive can
        // go on, and the frame being handled does not itself count as late.
        lock.unlock();
        if (m_delegate.didOutput) m_delegate.didOutput(frame);
        lock.lock();
    }
}

// ---- reader

struct CameraCaptureSession::Reader {
    // The three library pointers belong to the reader and are released in its destructor.
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    int streamIndex = -1;
    int outputWidth = 0;
    int outputHeight = 0;
    // When empty, the source's own rate is kept.
    std::optional<int> frameRate;
    std::shared_ptr<CameraVideoDataOutput> output;
    std::atomic<bool> stopping{false};
    // Cleared by the thread itself when reading ends, so it can be false while the thread still
    // waits to be joined.
    std::atomic<bool> running{false};
    std::thread thread;

    // The thread has to be joined first, since it uses the contexts freed below. The free
    // functions accept null, so this also cleans up after an open that failed halfway.
    ~Reader() {
        stopping = true;
        if (thread.joinable()) thread.join();
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // libavformat asks this during blocking work; a 1 makes the call give up with an error, which
    // ends the loop in run.
    static int interrupted(void* reader) {
        return static_cast<Reader*>(reader)->stopping.load() ? 1 : 0;
    }

    // The device formats come with their library, loaded on the first open: it brings the whole
    // filter library and some eighty more with it, which every start of the program paid for.
    static std::optional<std::string> registerDeviceFormats() {
        // Runs once per process and keeps its result, so after a failure later starts return the
        // same text without another try.
        static const std::optional<std::string> failure = []() -> std::optional<std::string> {
            // The major version comes from the headers this was compiled with, so the library
            // loaded has the matching binary interface.
            const std::string name = "libavdevice.so." + std::to_string(LIBAVDEVICE_VERSION_MAJOR);
            void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!library)
                return "The camera library could not be loaded: " + std::string(::dlerror());
            auto* registerAll =
                reinterpret_cast<void (*)()>(::dlsym(library, "avdevice_register_all"));
            if (!registerAll) return "The camera library " + name + " has no device list.";
            // The library is not closed afterwards, because the registered formats live inside it.
            registerAll();
            return std::nullopt;
        }();
        return failure;
    }

    // Returns an empty text on success and the reason otherwise. Runs on the caller's thread
    // before the reader thread exists.
    std::string open(const CameraDevice& device, std::optional<CameraFormat> size) {
        if (const std::optional<std::string> failure = registerDeviceFormats()) return *failure;
        const AVInputFormat* inputFormat = av_find_input_format(device.inputFormatName().c_str());
        if (!inputFormat) return "No input format " + device.inputFormatName() + ".";
        format = avformat_alloc_context();
        // The context is allocated by hand so that the callback is already in place while the
        // input is being opened.
        format->interrupt_callback = {&Reader::interrupted, this};
        AVDictionary* options = nullptr;
        if (size) {
            const std::string videoSize =
                std::to_string(size->width) + "x" + std::to_string(size->height);
            // A lavfi source is a filter graph that knows neither of these options; its size is
            // met later by scaling and its rate by leaving out frames.
            if (device.inputFormatName() != "lavfi")
                av_dict_set(&options, "video_size", videoSize.c_str(), 0);
        }
        if (frameRate && device.inputFormatName() != "lavfi")
            av_dict_set(&options, "framerate", std::to_string(*frameRate).c_str(), 0);
        // On failure this frees the context and sets `format` to null, so the destructor does not
        // free it a second time.
        int result = avformat_open_input(&format, device.inputURL().c_str(), inputFormat, &options);
        av_dict_free(&options);
        if (result < 0) return errorText(result);
        if ((result = avformat_find_stream_info(format, nullptr)) < 0) return errorText(result);
        const AVCodec* decoder = nullptr;
        streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (streamIndex < 0 || !decoder) return "The camera gives no video.";
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[streamIndex]->codecpar);
        if ((result = avcodec_open2(codec, decoder, nullptr)) < 0) return errorText(result);
        // The requested size is the output size even if the camera delivers another: a 1280x720
        // picture with 640x480 requested is stretched to 640x480, without bars or cropping.
        outputWidth = size ? size->width : codec->width;
        outputHeight = size ? size->height : codec->height;
        if (outputWidth <= 0 || outputHeight <= 0) return "The camera gives no frame size.";
        return {};
    }

    static std::string errorText(int error) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(error, text, sizeof text);
        return text;
    }

    void run() {
        pthread_setname_np(pthread_self(), "camera-reader");
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        const AVRational timeBase = format->streams[streamIndex]->time_base;
        // Minus infinity makes the gap before the first frame infinite, so that frame always
        // passes the rate test.
        double lastDelivered = -HUGE_VAL;
        while (!stopping) {
            // Any read error ends the thread, be it the end of the input, a lost camera or the
            // interrupt. isRunning then gives false and a new start is possible.
            if (av_read_frame(format, packet) < 0) break;
            if (packet->stream_index == streamIndex && avcodec_send_packet(codec, packet) >= 0) {
                while (avcodec_receive_frame(codec, frame) >= 0) {
                    const std::int64_t pts = frame->best_effort_timestamp;
                    const double seconds = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(timeBase);
                    // The frame duration caps the rate: a faster source loses the extra frames.
                    if (frameRate && *frameRate > 0 &&
                        seconds - lastDelivered < 1.0 / *frameRate - 1e-4) {
                        // At a rate of 30 the least gap is 0.0333 s less 0.1 ms, so from a 60 Hz
                        // source the frame at 0.0167 is left out and the one at 0.0333 is sent.
                        // The tolerance keeps timestamps rounded slightly down, such as 0.033333,
                        // from being lost. Frames left out here are not reported to didDrop.
                        av_frame_unref(frame);
                        continue;
                    }
                    // Updated for sent frames only, so the gap is measured from the last one sent
                    // and not from one that was left out.
                    lastDelivered = seconds;
                    convertAndSend(frame, seconds);
                    av_frame_unref(frame);
                }
            }
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        running = false;
    }

    void convertAndSend(const AVFrame* frame, double seconds) {
        // Reuses the scaler while size and format stay the same and replaces it when the camera
        // changes them in mid-stream. If none can be made, this frame is skipped and the next one
        // tries again.
        scaler = sws_getCachedContext(
            scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
            outputWidth, outputHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) return;
        // Each frame gets its own buffer, since the sample shares its ownership and the delegate
        // may keep it after the next frame arrives. The cast comes first so the product is not
        // computed in int.
        auto pixels = std::make_shared<std::vector<std::uint8_t>>(
            static_cast<std::size_t>(outputWidth) * outputHeight * 4);
        std::uint8_t* planes[4] = {pixels->data(), nullptr, nullptr, nullptr};
        // Rows are packed without padding: 640 pixels take 2560 bytes, and a 640x480 frame
        // 1,228,800.
        int strides[4] = {outputWidth * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        output->receive({outputWidth, outputHeight, outputWidth * 4, cameraPixelFormatBGRA, seconds,
                         std::move(pixels)});
    }
};

// Constructor and destructor are defined here because the unique_ptr needs the complete Reader,
// which the header only declares.
CameraCaptureSession::CameraCaptureSession() = default;
CameraCaptureSession::~CameraCaptureSession() {
    stopRunning();
}

// Nothing is batched: each setter takes effect on the session's fields at once, with or without
// this pair around it.
void CameraCaptureSession::beginConfiguration() {}
void CameraCaptureSession::commitConfiguration() {}

bool CameraCaptureSession::canAddInput(const std::shared_ptr<CameraDeviceInput>& input) const {
    std::lock_guard lock(m_mutex);
    return input && !m_input;
}

// Replaces an input already present; canAddInput is the check that the place is free.
void CameraCaptureSession::addInput(std::shared_ptr<CameraDeviceInput> input) {
    std::lock_guard lock(m_mutex);
    m_input = std::move(input);
}

void CameraCaptureSession::removeInput(const std::shared_ptr<CameraDeviceInput>& input) {
    std::lock_guard lock(m_mutex);
    // Removing an input that is not the current one changes nothing.
    if (m_input == input) m_input.reset();
}

bool CameraCaptureSession::canAddOutput(
    const std::shared_ptr<CameraVideoDataOutput>& output) const {
    std::lock_guard lock(m_mutex);
    return output && !m_output;
}

void CameraCaptureSession::addOutput(std::shared_ptr<CameraVideoDataOutput> output) {
    std::lock_guard lock(m_mutex);
    m_output = std::move(output);
}

void CameraCaptureSession::removeOutput(const std::shared_ptr<CameraVideoDataOutput>& output) {
    std::lock_guard lock(m_mutex);
    // A running reader holds its own reference and keeps sending to the removed output until it is
    // stopped.
    if (m_output == output) m_output.reset();
}

// Sizes are compared by pixel count, and the first listed wins a tie. With 1920x1080, 1280x720 and
// 640x360, high gives the first, medium and low the last, and vga640x480 nothing. Called with the
// mutex held, so it must not lock it again.
std::optional<CameraFormat> CameraCaptureSession::presetFormat(const CameraDevice& device,
                                                               CameraSessionPreset preset) const {
    const auto& formats = device.formats();
    // Widened to 64 bits before multiplying, so large sizes cannot overflow.
    auto area = [](const CameraFormat& f) { return std::int64_t(f.width) * f.height; };
    auto byArea = [&](const CameraFormat& a, const CameraFormat& b) { return area(a) < area(b); };
    switch (preset) {
        case CameraSessionPreset::high:
            if (formats.empty()) return std::nullopt;
            return *std::max_element(formats.begin(), formats.end(), byArea);
        case CameraSessionPreset::low:
            if (formats.empty()) return std::nullopt;
            return *std::min_element(formats.begin(), formats.end(), byArea);
        case CameraSessionPreset::vga640x480:
            for (const auto& f : formats)
                if (f.width == 640 && f.height == 480) return f;
            return std::nullopt;
        case CameraSessionPreset::medium: {
            // The largest size up to 640 by 480, else the smallest the camera has.
            std::optional<CameraFormat> best;
            // The limit is on the area, 307,200 pixels, not on each side: 800x384 has exactly that
            // many and still qualifies.
            for (const auto& f : formats)
                if (area(f) <= 640 * 480 && (!best || area(f) > area(*best))) best = f;
            if (!best && !formats.empty())
                best = *std::min_element(formats.begin(), formats.end(), byArea);
            return best;
        }
    }
    return std::nullopt;
}

bool CameraCaptureSession::canSetSessionPreset(CameraSessionPreset preset) const {
    std::lock_guard lock(m_mutex);
    if (!m_input) return true;
    // A camera that lists no sizes gives its own size for every preset.
    const auto& device = *m_input->device();
    return device.formats().empty() || presetFormat(device, preset).has_value();
}

void CameraCaptureSession::setSessionPreset(CameraSessionPreset preset) {
    std::lock_guard lock(m_mutex);
    m_preset = preset;
}

CameraSessionPreset CameraCaptureSession::sessionPreset() const {
    std::lock_guard lock(m_mutex);
    return m_preset;
}

// Holds the mutex throughout, opening included, so calls such as isRunning or stopRunning from
// other threads wait until the camera is open or has failed.
void CameraCaptureSession::startRunning() {
    std::unique_lock lock(m_mutex);
    if (m_reader && m_reader->running) return;
    // A reader that ended by itself is still here; destroying it first joins its thread and closes
    // its camera before the camera is opened again.
    m_reader.reset();
    m_lastError.clear();
    if (!m_input || !m_output) {
        m_lastError = "The session has no camera input or no video output.";
        return;
    }
    const auto& device = *m_input->device();
    // An applied format takes precedence over the preset.
    std::optional<CameraFormat> size = device.activeFormat();
    // May still be empty, when the camera lists no sizes or lacks 640x480 for that preset; open
    // then keeps the decoder's own size.
    if (!size) size = presetFormat(device, m_preset);
    auto reader = std::make_unique<Reader>();
    reader->frameRate = device.activeFrameRate();
    reader->output = m_output;
    if (std::string failure = reader->open(device, size); !failure.empty()) {
        // The local reader is destroyed on return and releases whatever was opened, leaving the
        // session without one.
        m_lastError = failure;
        return;
    }
    // Set before the thread starts, or a thread that ended at once could have its false
    // overwritten by a late true.
    reader->running = true;
    // The plain pointer stays valid because the reader's destructor joins this thread before its
    // members go.
    reader->thread = std::thread([r = reader.get()] { r->run(); });
    m_reader = std::move(reader);
}

void CameraCaptureSession::stopRunning() {
    std::unique_ptr<Reader> reader;
    {
        std::lock_guard lock(m_mutex);
        // Only the ownership moves under the lock. The join happens after it, since the reader
        // thread may be inside a didDrop callback that asks this session something and needs the
        // mutex. Frames already queued in the output can still reach the delegate afterwards.
        reader = std::move(m_reader);
    }
    reader.reset();
}

bool CameraCaptureSession::isRunning() const {
    std::lock_guard lock(m_mutex);
    // Both parts are needed, as a reader whose camera stopped remains until the next start or
    // stop.
    return m_reader && m_reader->running;
}

// Tells only of starts: a camera that fails later ends the reader without leaving a text here.
std::string CameraCaptureSession::lastError() const {
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

}  // namespace vexelo
