/*
 * Finds the V4L2 capture nodes of a folder and keeps one shared object per node, with its formats
 * and the settings recorded on it. devices() and defaultDevice() both go through scan(), which
 * queries the nodes in number order and reuses the objects in m_known. Settings are written
 * between lockForConfiguration() and unlockForConfiguration(), while the getters take the same
 * mutex themselves. The setters record a value here and send nothing to the driver.
 */
#include "Vexelo/Platform/Camera/CameraDevice.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Vexelo/Foundation/FileDescriptor.h"

namespace vexelo {

CameraDevice::CameraDevice(std::string uniqueID, std::string localizedName,
                           CameraDeviceType deviceType, std::vector<CameraFormat> formats,
                           std::string inputFormatName, std::string inputURL)
    : m_uniqueID(std::move(uniqueID)),
      m_localizedName(std::move(localizedName)),
      m_deviceType(deviceType),
      m_formats(std::move(formats)),
      m_inputFormatName(std::move(inputFormatName)),
      m_inputURL(std::move(inputURL)) {}

// The node is checked before the mutex is taken, so a throw leaves it free: call
// unlockForConfiguration() only after a normal return, and on the same thread.
void CameraDevice::lockForConfiguration() {
    // A device node must be open for reading and writing to take settings.
    if (m_inputFormatName == "v4l2" && ::access(m_inputURL.c_str(), R_OK | W_OK) != 0)
        throw CameraError(m_inputURL + ": " + std::strerror(errno));
    m_mutex.lock();
}

void CameraDevice::unlockForConfiguration() {
    m_mutex.unlock();
}

// Returns a copy made under the mutex. That mutex is not recursive, so a thread holding the
// configuration lock must not call this or activeFrameRate().
std::optional<CameraFormat> CameraDevice::activeFormat() const {
    std::lock_guard lock(m_mutex);
    return m_activeFormat;
}

// Takes no lock: the caller must hold the one from lockForConfiguration(), or a getter on another
// thread could read a half-written format.
void CameraDevice::setActiveFormat(const CameraFormat& format) {
    m_activeFormat = format;
}

std::optional<int> CameraDevice::activeFrameRate() const {
    std::lock_guard lock(m_mutex);
    return m_activeFrameRate;
}

void CameraDevice::setActiveFrameRate(int rate) {
    m_activeFrameRate = rate;
}

namespace {

// Repeats a call that a signal interrupted; the enumeration loops would otherwise take EINTR for
// the end of the list.
int xioctl(int fd, unsigned long request, void* argument) {
    int result;
    do result = ::ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

std::vector<CameraFrameRateRange> frameRates(int fd, std::uint32_t pixelFormat, int width,
                                             int height) {
    std::vector<CameraFrameRateRange> ranges;
    v4l2_frmivalenum interval{};
    interval.pixel_format = pixelFormat;
    interval.width = static_cast<std::uint32_t>(width);
    interval.height = static_cast<std::uint32_t>(height);
    for (interval.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0;
         ++interval.index) {
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (interval.discrete.numerator == 0) continue;
            // A rate is the inverse of an interval: 1/30 s gives 30, and 1001/30000 s gives about
            // 29.97.
            const double rate = double(interval.discrete.denominator) / interval.discrete.numerator;
            ranges.push_back({rate, rate});
        } else {
            // Intervals: the shortest is the highest rate.
            const auto& s = interval.stepwise;
            if (s.min.numerator == 0 || s.max.numerator == 0) break;
            // Intervals from 1/60 s to 1/5 s become {5, 60}; this one entry covers them all, so
            // the loop ends.
            ranges.push_back({double(s.max.denominator) / s.max.numerator,
                              double(s.min.denominator) / s.min.numerator});
            break;
        }
    }
    return ranges;
}

std::vector<CameraFormat> formatsOf(int fd) {
    std::vector<CameraFormat> formats;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (description.index = 0; xioctl(fd, VIDIOC_ENUM_FMT, &description) == 0;
         ++description.index) {
        v4l2_frmsizeenum size{};
        size.pixel_format = description.pixelformat;
        for (size.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            // Stepwise and continuous sizes are not expanded, so such an encoding adds no formats.
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
            const int w = int(size.discrete.width), h = int(size.discrete.height);
            // Equality includes the rate ranges: 1280x720 at 30 in two encodings is kept once, but
            // at 30 in one and 10 in the other it stays as two entries.
            CameraFormat format{w, h, frameRates(fd, description.pixelformat, w, h)};
            // The same size in another pixel encoding is the same format to the pickers.
            if (std::find(formats.begin(), formats.end(), format) == formats.end())
                formats.push_back(std::move(format));
        }
    }
    return formats;
}

}  // namespace

V4L2CameraDiscovery::V4L2CameraDiscovery(std::string folder) : m_folder(std::move(folder)) {}

std::vector<std::shared_ptr<CameraDevice>> V4L2CameraDiscovery::scan() const {
    std::vector<std::string> nodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) == 0 && name.size() > 5 &&
            std::all_of(name.begin() + 5, name.end(), ::isdigit) && entry.is_character_file(error))
            nodes.push_back(entry.path().string());
    }
    // Shorter names go first, so video2 precedes video10, which plain text order would reverse.
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });

    // Held through the driver queries, so that two scans at once cannot each create an object for
    // the same node.
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<CameraDevice>> found;
    for (const auto& node : nodes) {
        FileDescriptor fd(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid()) continue;
        v4l2_capability capability{};
        if (xioctl(fd.get(), VIDIOC_QUERYCAP, &capability) != 0) continue;
        // capabilities covers the whole device, device_caps only the opened node, so the node's
        // own flags decide when the driver supplies them.
        const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                                       ? capability.device_caps
                                       : capability.capabilities;
        // Metadata and output nodes of the same camera are not cameras.
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) continue;
        auto known = std::find_if(m_known.begin(), m_known.end(),
                                  [&](const auto& d) { return d->uniqueID() == node; });
        if (known != m_known.end()) {
            found.push_back(*known);
            continue;
        }
        const std::string bus = reinterpret_cast<const char*>(capability.bus_info);
        auto device = std::make_shared<CameraDevice>(
            node, reinterpret_cast<const char*>(capability.card),
            bus.rfind("platform:", 0) == 0 ? CameraDeviceType::builtInWideAngle
                                           : CameraDeviceType::external,
            formatsOf(fd.get()), "v4l2", node);
        m_known.push_back(device);
        found.push_back(std::move(device));
    }
    return found;
}

std::vector<std::shared_ptr<CameraDevice>> V4L2CameraDiscovery::devices(
    const std::vector<CameraDeviceType>& types) const {
    std::vector<std::shared_ptr<CameraDevice>> out;
    const auto all = scan();
    // The order follows `types` first and node number second; a type listed twice repeats its
    // cameras.
    for (CameraDeviceType type : types)
        for (const auto& device : all)
            if (device->deviceType() == type) out.push_back(device);
    return out;
}

std::shared_ptr<CameraDevice> V4L2CameraDiscovery::defaultDevice() const {
    auto all = scan();
    return all.empty() ? nullptr : all.front();
}

// One instance, created on first use, serves all callers, so they share m_known and get the same
// device objects.
CameraDiscovery& systemCameraDiscovery() {
    static V4L2CameraDiscovery discovery;
    return discovery;
}

}  // namespace vexelo
