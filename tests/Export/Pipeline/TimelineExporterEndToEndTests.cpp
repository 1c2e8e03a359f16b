// A recorded package opened as the editor opens it, edited with every kind of overlay, exported
// to real movies and read back with FFmpeg.

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QGuiApplication>
#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "../../Support/TestMedia.h"
#include "ExportMedia.h"
#include "ForwardingExportWriter.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Export/Compositing/TimelineChapterExport.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace {

// The body runs once per process, through the initialiser of the static pointer; later calls
// return at once. The ExportPackage constructor calls it before anything else, so the Qt
// application exists before a project is resolved or exported.
void ensureExportTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    // The program's other suites may have made it first: a process holds one.
    static QCoreApplication* application = [] {
        if (QCoreApplication* existing = QCoreApplication::instance()) return existing;
        // Qt reads this variable while the application object is constructed, so it has to be set
        // first. The offscreen platform needs no display server, and a value already in the
        // environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps a reference to argc and the argv pointers for as long as it lives.
        // All three are static because plain locals would dangle once this lambda returned.
        static int argc = 1;
        static char name[] = "ExportPipelineTests";
        static char* argv[] = {name, nullptr};
        return static_cast<QCoreApplication*>(new QGuiApplication(argc, argv));
    }();
    (void)application;
}

// What FFmpeg reads back from an exported movie.
struct ExportedMovie {
    // A file that cannot be opened comes back with these defaults, so a comparison of codec, size
    // or frame count fails plainly instead of reading leftovers.
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    // The zero is in the numerator: av_q2d gives 0 for a movie that was never read, with no
    // division by zero.
    AVRational frameRate{0, 1};
    // Counts packets of the video stream as they are read, not decoded pictures.
    int videoFrames = 0;
    int keyFrames = 0;
    bool hasAudio = false;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int audioSampleRate = 0;
    int audioChannels = 0;
    // FFmpeg's demuxer name, a comma-separated list that covers both MP4 and QuickTime. That is
    // why the tests search in it rather than compare it whole.
    std::string formatName;
    // RGB24 of the frame asked for.
    std::vector<std::uint8_t> rgb;
};

// Reads the whole file: stream facts come from the container, frame counts from the packets, and
// one picture from the decoder. frameWanted counts from zero in the order the decoder hands frames
// out, which is display order. An index past the end leaves rgb empty, so a caller has to check
// its size before probing pixels.
ExportedMovie readMovie(const std::filesystem::path& file, int frameWanted) {
    ExportedMovie movie;
    AVFormatContext* format = nullptr;
    // avformat_open_input frees its context when it fails, so this early return has nothing to
    // close.
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return movie;
    avformat_find_stream_info(format, nullptr);
    movie.formatName = format->iformat->name;
    // The result is a stream index, or a negative error code when the file has no such stream;
    // hence the tests against zero here and below.
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio >= 0) {
        // The parameters belong to the format context, so their values are copied into the movie
        // before the context is closed.
        const AVCodecParameters* a = format->streams[audio]->codecpar;
        movie.hasAudio = true;
        movie.audioCodec = a->codec_id;
        movie.audioSampleRate = a->sample_rate;
        movie.audioChannels = a->ch_layout.nb_channels;
    }
    // A file with sound alone still reports its audio fields; the video fields and counts keep
    // their defaults.
    if (video < 0) {
        avformat_close_input(&format);
        return movie;
    }
    AVStream* stream = format->streams[video];
    movie.videoCodec = stream->codecpar->codec_id;
    movie.width = stream->codecpar->width;
    movie.height = stream->codecpar->height;
    movie.frameRate = stream->avg_frame_rate;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    // MP4 and QuickTime keep the decoder's setup data in the file header rather than with the
    // pictures. It has to be copied into the context before avcodec_open2, or the decoder could
    // not interpret the packets.
    avcodec_parameters_to_context(decoder, stream->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int decoded = 0;
    // One packet may yield no frame or several, because frames stored out of display order wait
    // inside the decoder. The loop therefore takes whatever is ready and stops when the decoder
    // wants more input or has reached its end. The running count lives outside the lambda, so it
    // carries on from call to call.
    const auto takeFrames = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            if (decoded == frameWanted) {
                // Rows are packed with no padding, three bytes a pixel: 640 × 360 gives 691,200
                // bytes. meanColour and lumaVariance index the buffer on that assumption. The cast
                // comes first so that the product is computed as size_t.
                movie.rgb.assign(std::size_t(frame->width) * frame->height * 3, 0);
                // Source and target sizes are equal, so this converts the pixel format and does
                // not scale the picture.
                SwsContext* toRGB = sws_getContext(
                    frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                    frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
                std::uint8_t* planes[1] = {movie.rgb.data()};
                const int strides[1] = {frame->width * 3};
                sws_scale(toRGB, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(toRGB);
            }
            ++decoded;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video) {
            ++movie.videoFrames;
            if (packet->flags & AV_PKT_FLAG_KEY) ++movie.keyFrames;
            avcodec_send_packet(decoder, packet);
            takeFrames();
        }
        // av_read_frame hands over a new reference with each packet, including the sound packets
        // skipped above. Releasing it here, outside the stream test, keeps those from leaking.
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that no more input follows, and it then gives up the frames
    // it was holding back for reordering. Without this and the second takeFrames, a wanted frame
    // near the end of the movie could be missed.
    avcodec_send_packet(decoder, nullptr);
    takeFrames();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return movie;
}

// Channels on the 0 to 255 scale of the RGB24 bytes, as doubles so that sums and means keep their
// fractions.
struct RGB {
    double r = 0, g = 0, b = 0;
};

// Mean colour of a square of side 2·radius + 1 around the point (fractions of the picture).
RGB meanColour(const ExportedMovie& movie, double fx, double fy, int radius = 3) {
    // Averaging evens out compression noise that a single pixel would show. The default radius of
    // 3 covers 7 × 7 = 49 pixels. Nothing here clamps the coordinates, so the caller must keep the
    // square inside the picture and pass a movie whose rgb was filled.
    RGB sum;
    int count = 0;
    // Fractions become whole pixels by truncation: in a 640 × 360 picture the point (0.83, 0.12)
    // is 531.2 and 43.2, hence pixel (531, 43).
    const int cx = int(fx * movie.width);
    const int cy = int(fy * movie.height);
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            const std::uint8_t* p = movie.rgb.data() + (std::size_t(y) * movie.width + x) * 3;
            sum.r += p[0];
            sum.g += p[1];
            sum.b += p[2];
            ++count;
        }
    return {sum.r / count, sum.g / count, sum.b / count};
}

// Variance of the luminance over a rectangle (fractions of the picture): high on the grid,
// low where it was pixelated away.
double lumaVariance(const ExportedMovie& movie, double x0, double y0, double x1, double y1) {
    // Variance is the mean of the squares less the square of the mean, so one pass is enough. An
    // area half black and half white has mean 127.5 and mean square 32,512.5, which leaves
    // 16,256.25; a flat area gives about 0.
    double sum = 0, squares = 0;
    int count = 0;
    // The far edges are exclusive. At 640 × 360 the redaction probe (0.32, 0.45) to (0.52, 0.65)
    // covers columns 204 to 331 and rows 162 to 233. The rectangle has to hold at least one pixel,
    // since the count is the divisor below.
    for (int y = int(y0 * movie.height); y < int(y1 * movie.height); ++y)
        for (int x = int(x0 * movie.width); x < int(x1 * movie.width); ++x) {
            const std::uint8_t* p = movie.rgb.data() + (std::size_t(y) * movie.width + x) * 3;
            // The Rec. 601 luma weights; they add up to 1, so the result stays between 0 and 255.
            const double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            sum += luma;
            squares += luma * luma;
            ++count;
        }
    const double mean = sum / count;
    return squares / count - mean * mean;
}

// Builds the card that expectOverlaysAt looks for at (0.25, 0.7), its centre. The background is
// opaque, so (1, 0.9, 0) should arrive near (255, 230, 0), well clear of the limits checked there.
// It ends at 3 s, past the out point of 2 s, so it is up for the whole export.
TimelineAnnotation yellowTitleCard() {
    TitleCardStyle style;
    style.fontSize = 20;
    style.textColor = {1, 1, 1, 1};
    style.backgroundColor = {1, 0.9, 0, 1};
    style.backgroundOpacity = 1;
    style.paddingH = 40;
    style.paddingV = 20;
    TimelineAnnotation annotation;
    annotation.id = Uuid::random();
    annotation.kind = {style};
    annotation.position = {0.25, 0.7, TimelineAnnotationAnchor::center};
    annotation.startTime = 0;
    annotation.endTime = 3;
    return annotation;
}

// A 3 s recording of a black grid on white with a tone, a green camera movie, and two pictures,
// opened through the package resolver and edited with every overlay.
class ExportPackage {
public:
    // The order matters: the media, the music catalogue and the sidecar are put on disk first,
    // because the resolver then builds the project from the folder. The overlays go on last, on
    // top of the project it returns.
    ExportPackage() {
        ensureExportTestApplication();
        m_package = m_folder / "demo.vexelo";
        std::filesystem::create_directories(m_package / "assets");
        // Made when the tests were built; copied, so no test changes another's media.
        const std::filesystem::path media = VEXELO_EXPORT_MEDIA;
        // Runs parallel to exportmedia::names: the name at index i is copied to the path at index
        // i. A change to the order or length of one list needs the same change in the other.
        const std::filesystem::path to[] = {m_package / "recording.mov", m_package / "webcam.mov",
                                            m_package / "assets/watermark-logo.png",
                                            m_package / "assets/visual-asset-badge.png"};
        bool made = true;
        // Errors are collected rather than thrown, so the loop runs through all the files and a
        // single exception follows. copy_file without options also reports an error when the
        // target exists, which cannot happen in a folder just created.
        for (std::size_t i = 0; i < std::size(to); ++i) {
            std::error_code error;
            std::filesystem::copy_file(media / exportmedia::names[i], to[i], error);
            made = made && !error;
        }
        if (!made) throw std::runtime_error("ffmpeg could not make the test media");
        writeMusicCatalogue();

        RecordingTelemetrySidecar sidecar;
        sidecar.createdAt = "2026-12-17T10:00:00Z";
        sidecar.appVersion = "1.0";
        sidecar.sessionID = Uuid::random();
        sidecar.recordingFileName = "recording.mov";
        sidecar.recordingRelativePath = "recording.mov";
        sidecar.frameRate = 30;
        // Matches the 640 × 360 that the tests expect of a movie exported at source resolution.
        sidecar.captureSize = {640, 360};
        sidecar.captureSourceType = "display";
        sidecar.captureSourceTitle = "Screen";
        // Gives 31 pointer samples, from 0 s to 30 × 0.1 = 3 s, so the whole recording is covered
        // with the pointer resting at the centre.
        for (int i = 0; i <= 30; ++i)
            sidecar.cursorSamples.push_back({i * 0.1, {0.5, 0.5}, 1.0, std::nullopt});
        sidecar.clickEvents = {{1.0, {0.5, 0.5}}};
        sidecar.webcamPresentationEvents = {{0.0, true, false}};
        sidecar.webcamStyle =
            WebcamStylePayload{"circle", "bottomRight", std::nullopt, std::nullopt, 0.2, 1.0f, 12};
        RecordingTrackFacts facts;
        facts.audioMode = RecordingAudioInputMode::microphone;
        facts.microphoneAudioReachedRecording = true;
        facts.cameraRecorded = true;
        facts.cameraFramesReachedRecording = true;
        // The tracks are derived from the sidecar itself together with the facts, so this call
        // comes after the other fields are filled and before the file is written.
        sidecar.tracks = recordingTimelineTracks(sidecar, facts);
        sidecar.write(m_package / "session.vexelo.json");

        // Takes the same route as opening a package: the project is read back from the files just
        // written, not assembled from the values in memory.
        project = SidecarResolver::resolve(m_package, nullptr);
        addOverlays();
    }

    // The temporary folder that holds the package, not the package itself. The tests export into
    // it beside demo.vexelo and list it for leftovers, so a file that one test leaves here is seen
    // by the next.
    const std::filesystem::path& folder() const { return m_folder.path(); }

    // Shared through sharedPackage. A test that needs other settings copies it and edits the copy;
    // changing it in place would alter the exports of the tests that run later.
    TimelineProject project;

private:
    // A one-track music catalogue: a second of a 220 Hz tone, looped under the movie.
    void writeMusicCatalogue() {
        const std::filesystem::path share = m_folder / "share";
        // One second of 48 kHz stereo: 48,000 frames of two interleaved samples.
        std::vector<std::int16_t> tone(48000 * 2);
        // The integer division i / 2 gives the left and right samples of a frame the same time,
        // and so the same value. Exactly 220 cycles fit into the second, so the end of the loop
        // meets its beginning without a jump. The peak of 8000 is about a quarter of full scale.
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = std::int16_t(8000 * std::sin(double(i / 2) * 2 * M_PI * 220 / 48000));
        testmedia::writeWAV(share / "Music" / "calm" / "calm-loop.wav", 48000, 2, tone);
        // The ids "calm" and "calm-loop" are the ones addOverlays selects, and the relative path
        // is the place under Music where the tone was just written. These have to change together.
        testmedia::writeBytes(share / "background-music-manifest.json", R"({
          "schemaVersion": 1, "catalogName": "Test",
          "styles": [{"id": "calm", "label": "Calm", "trackCount": 1}],
          "tracks": [{"id": "calm-loop", "title": "Loop", "artist": "Tests", "style": "calm",
                      "styleLabel": "Calm",
                      "file": {"relativePath": "calm/calm-loop.wav", "fileName": "calm-loop.wav",
                               "extension": "wav", "sha256": ""},
                      "licensing": {"sourceType": "generated", "sourceCollection": "Tests",
                                    "verificationStatus": "generated", "notes": null}}]})");
        // These two settings belong to the program, not to this object, and point into the
        // temporary folder. The folder must therefore outlive every export that looks up the
        // music; sharedPackage sees to that.
        setApplicationResourcesDirectory(share);
        setApplicationCachesDirectory(m_folder / "caches");
    }

    void addOverlays() {
        // Two of the recording's three seconds, which fixes the frame counts the tests expect: 60
        // at 30 fps and 48 at 24 fps.
        project.inPoint = 0;
        project.outPoint = 2;
        // Content fills the canvas, so the redaction lies where the probes look.
        project.backgroundSettings.isEnabled = false;
        // A zoom that has reached the probed frame: everything burnt into the screen follows it.
        TimelineZoomSegment zoom;
        zoom.id = Uuid::random();
        zoom.start = 0.5;
        zoom.end = 2.0;
        // The middle half of the screen in each direction fills the picture, a twofold zoom: a
        // screen position p lands at 0.5 + 2 × (p − 0.5).
        zoom.region = {0.25, 0.25, 0.5, 0.5};
        project.zoomSegments.push_back(zoom);
        project.annotations.push_back(yellowTitleCard());

        TimelineRedactionDetection redaction;
        redaction.id = Uuid::random();
        redaction.kind = TimelineRedactionKind::custom;
        redaction.start = 0;
        redaction.end = 3;
        // Covers x 0.3 to 0.55 and y 0.4 to 0.7. Zoomed, that becomes x 0.1 to 0.6 and y 0.3 to
        // 0.9. The redacted probe (0.32 to 0.52, 0.45 to 0.65) lies inside both, and the plain
        // probe, which starts at x 0.65, lies outside both.
        redaction.region = {0.3, 0.4, 0.25, 0.3};
        redaction.origin = TimelineRedactionOrigin::manual;
        // A single sample at the start, with the redaction's own region: the area does not move.
        TimelineRedactionSample sample;
        sample.t = 0;
        sample.region = redaction.region;
        redaction.samples.push_back(sample);
        project.redactionDetections.push_back(redaction);
        project.redactionSettings.isEnabled = true;
        project.redactionSettings.style = TimelineRedactionStyle::pixelate;
        project.redactionSettings.intensity = 1;

        // Drawn into the picture because exportSettings turns burnsInSubtitles on.
        TimelineSubtitleSegment cue;
        cue.id = Uuid::random();
        cue.start = 0;
        cue.end = 3;
        cue.text = "Exported with every overlay";
        project.subtitleSegments.push_back(cue);

        project.watermarkSettings.isEnabled = true;
        project.watermarkSettings.imageAssetPath = "assets/watermark-logo.png";
        // Its centre is (0.72 + 0.11, 0.06 + 0.06) = (0.83, 0.12), the point where
        // expectOverlaysAt looks for the red logo. Moving the box means moving the probe.
        project.watermarkSettings.frame = {0.72, 0.06, 0.22, 0.12};
        project.watermarkSettings.opacity = 1;

        // A picture takes two entries: the library item describes the file, and the placed asset
        // refers to it by id and says when and where it shows.
        TimelineVisualAssetLibraryItem badge;
        badge.id = Uuid::random();
        badge.originalFilename = "badge.png";
        badge.relativePath = "assets/visual-asset-badge.png";
        badge.contentTypeIdentifier = "public.png";
        badge.pixelWidth = 120;
        badge.pixelHeight = 120;
        project.visualAssetLibrary.push_back(badge);
        TimelineVisualAsset placed;
        placed.id = Uuid::random();
        placed.assetID = badge.id;
        placed.startTime = 0;
        placed.endTime = 3;
        // The centre is (0.4 + 0.075, 0.1 + 0.125) = (0.475, 0.225), which is where the blue
        // square is probed.
        placed.frame = {0.4, 0.1, 0.15, 0.25};
        project.visualAssets.push_back(placed);
        // Set explicitly, so the overlays do not depend on the visibility the resolver gave these
        // tracks.
        for (TimelineTrack& track : project.tracks)
            if (track.kind == TimelineTrackKind::overlays) track.isVisible = true;

        project.backgroundMusicSelection.styleID = "calm";
        project.backgroundMusicSelection.trackID = "calm-loop";
        project.backgroundMusicSelection.volume = 0.8;

        // With the out point at 2 s, the second chapter runs from 1 s to 2 s; the END=2000 that
        // the first export test looks for is that end in milliseconds.
        project.chapters.push_back(TimelineChapter{Uuid::random(), 0, "Intro"});
        project.chapters.push_back(TimelineChapter{Uuid::random(), 1, "Setup"});
    }

    testmedia::TemporaryFolder m_folder;
    std::filesystem::path m_package;
};

// The package is built at the first call and reused by the tests in this file, which saves copying
// and resolving for each of them. In return they must give their movies distinct names and leave
// the shared project as it is. If the constructor throws, the static stays unset and the next call
// tries again.
ExportPackage& sharedPackage() {
    static ExportPackage package;
    return package;
}

TimelineExportSettings exportSettings(TimelineExportContainer container, TimelineExportCodec codec,
                                      TimelineExportFPS fps) {
    TimelineExportSettings settings;
    settings.container = container;
    settings.codec = codec;
    settings.fps = fps;
    settings.quality = TimelineExportQuality::high;
    // The movie takes the size of whatever is recorded: 640 × 360 for the screen recording, 320
    // wide when a test exports the camera movie instead.
    settings.resolutionPreset = TimelineExportResolutionPreset::source;
    settings.burnsInSubtitles = true;
    return settings;
}

// Everything but the encoder preset keeps its default. Tests that need a different mixdown,
// working folder or writer start from this and replace those fields.
TimelineExporter::ExportEnvironment quickEncoding() {
    TimelineExporter::ExportEnvironment environment;
    environment.encoderPreset = "ultrafast";
    return environment;
}

// Expects a frame from 1 s into the movie, when the zoom has arrived and each probed overlay is
// up. The limits leave wide margins because the colours have been through a lossy encoder.
void expectOverlaysAt(const ExportedMovie& movie) {
    // Stops before the probes index an empty buffer, which is what a missing frame leaves. A
    // failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_EQ(movie.rgb.size(), std::size_t(movie.width) * movie.height * 3);
    // The watermark's red logo, fitted into its box in the top-right corner.
    const RGB logo = meanColour(movie, 0.83, 0.12);
    EXPECT_GT(logo.r, 180);
    EXPECT_LT(logo.g, 80);
    EXPECT_LT(logo.b, 80);
    // The visual asset's blue square.
    const RGB badge = meanColour(movie, 0.475, 0.225);
    EXPECT_LT(badge.r, 80);
    EXPECT_LT(badge.g, 80);
    EXPECT_GT(badge.b, 160);
    // The annotation's yellow card.
    const RGB card = meanColour(movie, 0.25, 0.7);
    EXPECT_GT(card.r, 180);
    EXPECT_GT(card.g, 160);
    EXPECT_LT(card.b, 90);
    // The redacted region has lost the grid that the rest of the screen shows. The zoom doubles
    // the screen about its centre; the probe lies inside the region zoomed or not.
    const double redacted = lumaVariance(movie, 0.32, 0.45, 0.52, 0.65);
    const double plain = lumaVariance(movie, 0.65, 0.4, 0.75, 0.55);
    // Shows first that the grid reached the frame at all. The next check is relative, so blur from
    // the encoder, which lowers both variances, matters less than it would against a fixed limit.
    EXPECT_GT(plain, 1000);
    EXPECT_LT(redacted, plain / 4);
}

TEST(TimelineExporterEndToEnd, ExportsAnH264MPEG4MovieWithEveryOverlayAndSound) {
    ExportPackage& package = sharedPackage();
    const std::filesystem::path movie = package.folder() / "Demo.mp4";
    std::vector<double> progress;
    TimelineExporter::exportMovie(
        package.project,
        exportSettings(TimelineExportContainer::mp4, TimelineExportCodec::h264,
                       TimelineExportFPS::fps30),
        movie, nullptr, [&](double p) { progress.push_back(p); }, quickEncoding());

    // Frame 30 at 30 fps is 1 s, half a second after the zoom begins.
    const ExportedMovie read = readMovie(movie, 30);
    EXPECT_EQ(read.formatName.find("mp4") != std::string::npos, true) << read.formatName;
    EXPECT_EQ(read.videoCodec, AV_CODEC_ID_H264);
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 360);
    EXPECT_EQ(av_q2d(read.frameRate), 30.0);
    EXPECT_EQ(read.videoFrames, 60);
    // A key frame at least every 2 s.
    EXPECT_GE(read.keyFrames, 1);
    EXPECT_TRUE(read.hasAudio);
    EXPECT_EQ(read.audioCodec, AV_CODEC_ID_AAC);
    EXPECT_EQ(read.audioSampleRate, 48000);
    EXPECT_EQ(read.audioChannels, 2);
    expectOverlaysAt(read);

    ASSERT_FALSE(progress.empty());
    // The first report has to be exactly 0 and the last exactly 1. The order check accepts equal
    // neighbours, so a value may be reported twice but may never fall back.
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // An exact match: 0.85 itself has to be reported. It is the mark the cancel tests use to tell
    // the frames from the rest of the export.
    EXPECT_NE(std::find(progress.begin(), progress.end(), 0.85), progress.end());

    // The chapter files an agent's export writes beside the movie, on the movie's clock.
    const std::optional<TimelineChapterExport::Artifacts> chapters =
        TimelineChapterExport::write(std::vector<TimelineChapter>(package.project.chapters.begin(),
                                                                  package.project.chapters.end()),
                                     movie, {package.project.inPoint, package.project.outPoint});
    // The chapter export returns an optional, so the test has to stop here before the paths inside
    // are read.
    ASSERT_TRUE(chapters.has_value());
    EXPECT_EQ(chapters->descriptionURL, package.folder() / "Demo.chapters.txt");
    EXPECT_EQ(testmedia::readBytes(chapters->descriptionURL), "0:00 Intro\n0:01 Setup\n");
    EXPECT_NE(testmedia::readBytes(chapters->metadataURL).find("END=2000\ntitle=Setup"),
              std::string::npos);

    // Nothing but the movie and its chapter files is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(package.folder()))
        EXPECT_EQ(entry.path().filename().string().find(".Demo-export-"), std::string::npos)
            << entry.path();
}

TEST(TimelineExporterEndToEnd, ExportsAnHEVCQuickTimeMovieAtTwentyFourFrames) {
    ExportPackage& package = sharedPackage();
    const std::filesystem::path movie = package.folder() / "Demo.mov";
    TimelineExporter::exportMovie(
        package.project,
        exportSettings(TimelineExportContainer::mov, TimelineExportCodec::hevc,
                       TimelineExportFPS::fps24),
        movie, nullptr, {}, quickEncoding());
    // Frame 24 at 24 fps is again 1 s, so the same overlay probes apply as at 30 fps.
    const ExportedMovie read = readMovie(movie, 24);
    EXPECT_NE(read.formatName.find("mov"), std::string::npos);
    EXPECT_EQ(read.videoCodec, AV_CODEC_ID_HEVC);
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 360);
    EXPECT_EQ(av_q2d(read.frameRate), 24.0);
    EXPECT_EQ(read.videoFrames, 48);
    EXPECT_TRUE(read.hasAudio);
    expectOverlaysAt(read);
}

TEST(TimelineExporterEndToEnd, RedactionsFollowTheTimelineWhereTheClipStartsLaterInItsMovie) {
    ExportPackage& package = sharedPackage();
    TimelineProject project = package.project;
    // The screen clip shows the recording from 1 s on, so timeline 1 s is source 2 s; the
    // redaction lies on the timeline around 1 s only.
    std::set<std::string> screenTracks;
    // Clips name their track by id and not by kind, so the ids of the screencast tracks are
    // collected first and the clips matched against them.
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast) screenTracks.insert(track.id);
    for (TimelineTrackClip& clip : project.trackClips)
        if (screenTracks.contains(clip.trackID)) {
            // The source span keeps the length of the clip, so playback speed is unchanged and
            // only the offset moves. The export's end at timeline 2 s then falls on source 3 s,
            // the end of the recording.
            clip.sourceStart = 1;
            clip.sourceEnd = 1 + (clip.end - clip.start);
        }
    TimelineRedactionDetection redaction = project.redactionDetections[0];
    // The range holds the probed time of 1 s but not 2 s, the source time shown there. A redaction
    // looked up on the source clock would be missing from this frame, and the grid would show.
    redaction.start = 0.5;
    redaction.end = 1.5;
    // The sample moves to the new start along with the redaction, and replaces the list so that
    // none remains from the old range.
    TimelineRedactionSample sample = redaction.samples[0];
    sample.t = 0.5;
    redaction.samples = {sample};
    project.redactionDetections = TimelineRedactionLane(std::vector{redaction});

    const std::filesystem::path movie = package.folder() / "Shifted.mp4";
    TimelineExporter::exportMovie(
        project,
        exportSettings(TimelineExportContainer::mp4, TimelineExportCodec::h264,
                       TimelineExportFPS::fps30),
        movie, nullptr, {}, quickEncoding());
    const ExportedMovie read = readMovie(movie, 30);
    ASSERT_EQ(read.rgb.size(), std::size_t(read.width) * read.height * 3);
    const double redacted = lumaVariance(read, 0.32, 0.45, 0.52, 0.65);
    const double plain = lumaVariance(read, 0.65, 0.4, 0.75, 0.55);
    EXPECT_GT(plain, 1000);
    EXPECT_LT(redacted, plain / 4);
}

TEST(TimelineExporterEndToEnd, MusicAloneGivesASilentRecordingASoundTrack) {
    ExportPackage& package = sharedPackage();
    TimelineProject project = package.project;
    // The camera movie has no sound of its own.
    project.mediaURL = package.folder() / "demo.vexelo" / "webcam.mov";
    // No click sounds either: the music is the only sound left.
    project.soundEffectsSettings.enabled = false;
    const auto settings = exportSettings(TimelineExportContainer::mp4, TimelineExportCodec::h264,
                                         TimelineExportFPS::fps30);

    const std::filesystem::path withMusic = package.folder() / "Music.mp4";
    TimelineExporter::exportMovie(project, settings, withMusic, nullptr, {}, quickEncoding());
    const ExportedMovie music = readMovie(withMusic, 0);
    // The camera movie is 320 wide, so this confirms that the picture came from it and not from
    // the 640-wide screen recording.
    EXPECT_EQ(music.width, 320);
    EXPECT_TRUE(music.hasAudio);
    EXPECT_EQ(music.audioSampleRate, 48000);

    // So low a volume counts as silence: the movie is expected to have no sound track at all, not
    // a very quiet one.
    project.backgroundMusicSelection.volume = 0.0001;
    const std::filesystem::path silent = package.folder() / "Silent.mp4";
    TimelineExporter::exportMovie(project, settings, silent, nullptr, {}, quickEncoding());
    EXPECT_FALSE(readMovie(silent, 0).hasAudio);
}

TEST(TimelineExporterEndToEnd, ACancelledExportLeavesThePreviousMovieUntouched) {
    ExportPackage& package = sharedPackage();
    const std::filesystem::path movie = package.folder() / "Previous.mp4";
    // Plain text, not a movie: comparing the bytes afterwards shows whether the export wrote to
    // its target at all.
    testmedia::writeBytes(movie, "the previous movie");
    // What a killed export left beside its target goes at the next export to the folder.
    const std::filesystem::path killed =
        package.folder() / (".vexelo-partial-export-" + Uuid::random().uuidString() + ".mp4");
    // Has the name of a partial movie but no lock file beside it. The final loop over the folder
    // finds it by "-export-" if the export did not remove it.
    testmedia::writeBytes(killed, "a partial movie");
    ExportCancellationToken token;
    std::string failure;
    std::set<std::string> partialFiles;
    try {
        TimelineExporter::exportMovie(
            package.project,
            exportSettings(TimelineExportContainer::mp4, TimelineExportCodec::h264,
                           TimelineExportFPS::fps30),
            movie, &token,
            [&](double p) {
                // Acts on the first report past 0.3 and ignores those after the cancel, so the
                // folder is listed once, while the export is at work.
                if (p <= 0.3 || token.isCancelled()) return;
                for (const auto& entry : std::filesystem::directory_iterator(package.folder()))
                    if (entry.path().filename().string().starts_with(".vexelo-partial-export-"))
                        partialFiles.insert(entry.path().extension().string());
                token.cancel();
            },
            quickEncoding());
    } catch (const TimelineExportError& error) {
        failure = error.what();
    }
    // The string starts empty, so an export that ran to its end despite the cancel fails here too.
    EXPECT_EQ(failure, "Export cancelled.");
    EXPECT_EQ(testmedia::readBytes(movie), "the previous movie");
    // While it ran: its own partial movie and the lock that marks it live, nothing else.
    EXPECT_EQ(partialFiles, (std::set<std::string>{".mp4", ".lock"}));
    for (const auto& entry : std::filesystem::directory_iterator(package.folder()))
        EXPECT_EQ(entry.path().filename().string().find("-export-"), std::string::npos)
            << entry.path();
}

TEST(TimelineExporterEndToEnd, ACancelDuringTheAudioMixIsACancel) {
    ExportPackage& package = sharedPackage();
    const std::filesystem::path movie = package.folder() / "DuringMix.mov";
    testmedia::writeBytes(movie, "before the mix");
    ExportCancellationToken token;
    std::string failure;
    try {
        TimelineExporter::exportMovie(
            package.project,
            exportSettings(TimelineExportContainer::mov, TimelineExportCodec::h264,
                           TimelineExportFPS::fps30),
            movie, &token,
            [&](double p) {
                // Past the frames: the mixdown is running.
                if (p > 0.85) token.cancel();
            },
            quickEncoding());
    } catch (const TimelineExportError& error) {
        failure = error.what();
    }
    EXPECT_EQ(failure, "Export cancelled.");
    EXPECT_EQ(testmedia::readBytes(movie), "before the mix");
}

// The sound is mixed while the frames are drawn: its failure or its cancel ends the export as
// one seen after the frames did.
struct AudioBesideFramesCase {
    const char* name;
    // Throws, or waits for its token, as the real mixdown would.
    TimelineExporter::ExportMixdown mixdown;
    // Cancels the export at this progress.
    double cancelAt;
    const char* failure;
};

TEST(TimelineExporterEndToEnd, TheMixRunsBesideTheFramesAndItsFailureOrCancelEndsTheExport) {
    ExportPackage& package = sharedPackage();
    // Atomic because the mix runs beside the frames, on a thread that need not be the one that
    // reads the flag. It is declared outside the cases since the lambda captures it by reference.
    std::atomic<bool> mixSawCancel = false;
    const auto waitsForCancel =
        [&](const TimelineProject&, const std::filesystem::path&, const std::filesystem::path&,
            const ExportCancellationToken* token, const ExportProgress& report) {
            // Reports once before it waits, so the export has heard from the mix while that is
            // still unfinished.
            report(0.5);
            // Bounded, so a cancel that never arrives fails the test instead of hanging it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!token->isCancelled() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            // The state is read after the loop, which ends on a cancel or at the deadline. On a
            // cancel it throws the error the export should pass on; at the deadline it returns
            // normally and leaves the flag false for the check below.
            mixSawCancel = token->isCancelled();
            if (mixSawCancel) throw TimelineExportError::cancelled();
        };
    const AudioBesideFramesCase cases[] = {
        {"a mix that fails at once fails the export with its error",
         [](const TimelineProject&, const std::filesystem::path&, const std::filesystem::path&,
            const ExportCancellationToken*,
            const ExportProgress&) { throw std::runtime_error("mix exploded"); },
         2, "mix exploded"},
        {"a cancel after the frames reaches the mix still running", waitsForCancel, 0.86,
         "Export cancelled."},
        {"a cancel during the frames reaches the mix still running", waitsForCancel, 0.3,
         "Export cancelled."},
    };
    for (const AudioBesideFramesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the flag, so a true left by one must not count for the next.
        mixSawCancel = false;
        // A fresh folder for each case, so the check that it is empty at the end concerns this
        // export's working files alone.
        testmedia::TemporaryFolder mixFolder;
        const std::filesystem::path movie = package.folder() / "Beside.mp4";
        testmedia::writeBytes(movie, "the previous movie");
        TimelineExporter::ExportEnvironment environment = quickEncoding();
        environment.mixdown = c.mixdown;
        environment.temporaryFolder = mixFolder.path();
        ExportCancellationToken token;
        // An export that returns normally keeps this text, which matches none of the expected
        // messages.
        std::string failure = "no failure";
        try {
            TimelineExporter::exportMovie(
                package.project,
                exportSettings(TimelineExportContainer::mp4, TimelineExportCodec::h264,
                               TimelineExportFPS::fps30),
                movie, &token,
                [&](double p) {
                    if (p >= c.cancelAt) token.cancel();
                },
                environment);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        EXPECT_EQ(failure, c.failure);
        // Skips the case whose cancel point lies beyond the end; its mixdown never touches the
        // flag.
        if (c.cancelAt <= 1) {
            EXPECT_TRUE(mixSawCancel);
        }
        EXPECT_EQ(testmedia::readBytes(movie), "the previous movie");
        for (const auto& entry : std::filesystem::directory_iterator(package.folder()))
            EXPECT_EQ(entry.path().filename().string().find("-export-"), std::string::npos)
                << entry.path();
        EXPECT_TRUE(std::filesystem::is_empty(mixFolder.path()));
    }
}

TEST(TimelineExporterEndToEnd, AFailingEncoderIsReportedAndThePreviousMovieKept) {
    ExportPackage& package = sharedPackage();
    const std::filesystem::path movie = package.folder() / "Kept.mov";
    testmedia::writeBytes(movie, "kept");
    TimelineExporter::ExportEnvironment environment;
    // libx264 refuses to open with a preset it does not know.
    environment.encoderPreset = "no-such-preset";
    try {
        TimelineExporter::exportMovie(
            package.project,
            exportSettings(TimelineExportContainer::mov, TimelineExportCodec::h264,
                           TimelineExportFPS::fps30),
            movie, nullptr, {}, environment);
        // Reached when nothing was thrown. An exception of another type is not caught here, and
        // the test framework reports that as a failure as well.
        ADD_FAILURE() << "the export succeeded";
    } catch (const TimelineExportError& error) {
        EXPECT_EQ(error.kind(), TimelineExportError::Kind::writerFailed);
        EXPECT_NE(std::string(error.what())
                      .find("Export writer failed: The video encoder could "
                            "not be opened"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(testmedia::readBytes(movie), "kept");
}

// The real writer, except that it cannot convert a frame for its encoder.
class UnconvertingWriter final : public ForwardingExportWriter {
public:
    // `appended` counts the frames handed to the real writer; it outlives this writer.
    UnconvertingWriter(std::unique_ptr<ExportMovieWriter> writer, std::atomic<int>& appended)
        : ForwardingExportWriter(std::move(writer)), appended(appended) {}
    // A reference to the test's own counter, because the exporter owns the writer and may have
    // destroyed it by the time the count is read. It is atomic so that the writer may be called
    // from another thread.
    std::atomic<int>& appended;

    // Both ways of appending a frame add to the counter before they forward, so a count of zero
    // rules out either route.
    bool appendVideo(const PixelBuffer& frame, std::int64_t index) override {
        ++appended;
        return ForwardingExportWriter::appendVideo(frame, index);
    }
    ExportPreparedFrame prepareVideo(const PixelBuffer&) override {
        throw TimelineExportError::writerFailed("The video frame could not be converted.");
    }
    bool appendPreparedVideo(ExportPreparedFrame frame, std::int64_t index) override {
        ++appended;
        return ForwardingExportWriter::appendPreparedVideo(std::move(frame), index);
    }
};

TEST(TimelineExporterEndToEnd, AFrameThatCannotBeConvertedFailsTheExportAndIsNeverAppended) {
    ExportPackage& package = sharedPackage();
    const std::filesystem::path movie = package.folder() / "KeptAfterConversion.mp4";
    testmedia::writeBytes(movie, "kept");
    TimelineExporter::ExportEnvironment environment = quickEncoding();
    std::atomic<int> writers{0};
    std::atomic<int> appended{0};
    // Wraps a real writer, so the failure happens with a genuine output under way, and that output
    // has to be cleared up afterwards.
    environment.makeWriter = [&](const std::filesystem::path& path,
                                 TimelineExportContainer container,
                                 const ExportVideoSettings& video) {
        ++writers;
        return std::unique_ptr<ExportMovieWriter>(std::make_unique<UnconvertingWriter>(
            makeExportMovieWriter(path, container, video), appended));
    };
    try {
        TimelineExporter::exportMovie(
            package.project,
            exportSettings(TimelineExportContainer::mp4, TimelineExportCodec::h264,
                           TimelineExportFPS::fps30),
            movie, nullptr, {}, environment);
        ADD_FAILURE() << "the export succeeded";
    } catch (const TimelineExportError& error) {
        EXPECT_EQ(error.kind(), TimelineExportError::Kind::writerFailed);
        EXPECT_NE(std::string(error.what()).find("The video frame could not be converted."),
                  std::string::npos)
            << error.what();
    }
    // One writer shows that the export got as far as opening its output and did not start again
    // after the failure. No frame may be appended, not even an earlier or later one than the frame
    // that failed.
    EXPECT_EQ(writers, 1);
    EXPECT_EQ(appended, 0);
    EXPECT_EQ(testmedia::readBytes(movie), "kept");
    for (const auto& entry : std::filesystem::directory_iterator(package.folder()))
        EXPECT_EQ(entry.path().filename().string().find(".KeptAfterConversion"), std::string::npos)
            << "a temporary movie was left: " << entry.path();
}

TEST(TimelineExporterEndToEnd, ARecordingWithoutPictureFailsWithItsText) {
    ExportPackage& package = sharedPackage();
    TimelineProject project = package.project;
    project.mediaURL = package.folder() / "sound-only.wav";
    // A tenth of a second of mono silence (4,800 samples at 48 kHz): a file that opens as media
    // but has no video stream.
    testmedia::writeWAV(project.mediaURL, 48000, 1, std::vector<std::int16_t>(4800, 0));
    try {
        TimelineExporter::exportMovie(
            project,
            exportSettings(TimelineExportContainer::mp4, TimelineExportCodec::h264,
                           TimelineExportFPS::fps30),
            package.folder() / "none.mp4");
        ADD_FAILURE() << "the export succeeded";
    } catch (const TimelineExportError& error) {
        EXPECT_STREQ(error.what(), "Could not find a video track in source recording.");
    }
    EXPECT_FALSE(std::filesystem::exists(package.folder() / "none.mp4"));
}

// A project whose length no disk holds is refused before a byte is written, naming the space it
// needs, instead of filling the disk with its sound's working files.
TEST(TimelineExporterEndToEnd, AnExportTheDiskCannotHoldIsRefusedBeforeItStarts) {
    ExportPackage& package = sharedPackage();
    TimelineProject project = package.project;
    project.inPoint = 0;
    // Three files of 48 kHz stereo floats take 3 × 48,000 × 2 × 4 = 1,152,000 bytes a second. Even
    // a range held to 366 days would need about 36 TB for them, hence the unit the message is
    // searched for. The test relies on the disk having less than that free.
    project.outPoint = 1e12;
    testmedia::TemporaryFolder working;
    TimelineExporter::ExportEnvironment environment = quickEncoding();
    environment.temporaryFolder = working.path();
    int writers = 0;
    environment.makeWriter = [&](const std::filesystem::path& path,
                                 TimelineExportContainer container,
                                 const ExportVideoSettings& video) {
        ++writers;
        return makeExportMovieWriter(path, container, video);
    };
    const auto movie = package.folder() / "too-long.mp4";
    try {
        TimelineExporter::exportMovie(
            project,
            exportSettings(TimelineExportContainer::mp4, TimelineExportCodec::h264,
                           TimelineExportFPS::fps30),
            movie, nullptr, {}, environment);
        ADD_FAILURE() << "the export started";
    } catch (const TimelineExportError& error) {
        EXPECT_EQ(error.kind(), TimelineExportError::Kind::writerFailed);
        EXPECT_NE(std::string(error.what()).find("The export needs about "), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find(" TB of free space"), std::string::npos)
            << error.what();
    }
    // The count proves that the refusal came before any output was opened; the missing movie and
    // the empty working folder confirm that nothing was written in either place.
    EXPECT_EQ(writers, 0);
    EXPECT_FALSE(std::filesystem::exists(movie));
    EXPECT_TRUE(std::filesystem::is_empty(working.path()));
}

}  // namespace
}  // namespace vexelo
