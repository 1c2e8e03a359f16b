#pragma once

// A camera as the capture layer sees it: a stable id, its name, its kind, the formats it offers
// and the one it uses, and how to open it through libavformat (input format and device name:
// "v4l2" and a /dev/video node for a real camera). Shared by reference, like the platform's
// device objects, so a format applied through one holder is seen by all.

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexelo {

struct CameraError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CameraFrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;
    bool operator==(const CameraFrameRateRange&) const = default;
};

struct CameraFormat {
    int width = 0;
    int height = 0;
    std::vector<CameraFrameRateRange> frameRateRanges;
    bool operator==(const CameraFormat&) const = default;
};

enum class CameraDeviceType { builtInWideAngle, external };

class CameraDevice {
public:
    CameraDevice(std::string uniqueID, std::string localizedName, CameraDeviceType deviceType,
                 std::vector<CameraFormat> formats, std::string inputFormatName,
                 std::string inputURL);

    const std::string& uniqueID() const { return m_uniqueID; }
    const std::string& localizedName() const { return m_localizedName; }
    CameraDeviceType deviceType() const { return m_deviceType; }
    const std::vector<CameraFormat>& formats() const { return m_formats; }
    const std::string& inputFormatName() const { return m_inputFormatName; }
    const std::string& inputURL() const { return m_inputURL; }

    // Throws CameraError when the camera cannot be reached for configuration.
    void lockForConfiguration();
    void unlockForConfiguration();

    // The format and frame rate the camera is set to; none until one is applied.
    std::optional<CameraFormat> activeFormat() const;
    void setActiveFormat(const CameraFormat& format);
    // The frame rate fixed by the active frame durations (1/rate s); none when unset.
    std::optional<int> activeFrameRate() const;
    void setActiveFrameRate(int rate);

private:
    std::string m_uniqueID;
    std::string m_localizedName;
    CameraDeviceType m_deviceType;
    std::vector<CameraFormat> m_formats;
    std::string m_inputFormatName;
    std::string m_inputURL;

    mutable std::mutex m_mutex;
    std::optional<CameraFormat> m_activeFormat;
    std::optional<int> m_activeFrameRate;
};

// Lists the cameras of the system; the devices keep their identity between calls.
class CameraDiscovery {
public:
    virtual ~CameraDiscovery() = default;
    // Every camera of one of `types`, in discovery order (a camera may appear once per type).
    virtual std::vector<std::shared_ptr<CameraDevice>> devices(
        const std::vector<CameraDeviceType>& types) const = 0;
    // The system's default camera, when there is one.
    virtual std::shared_ptr<CameraDevice> defaultDevice() const = 0;
};

// The V4L2 capture nodes ("video" + number) of a folder, their names and formats asked of the
// driver. A folder without such nodes gives an empty list.
class V4L2CameraDiscovery final : public CameraDiscovery {
public:
    explicit V4L2CameraDiscovery(std::string folder = "/dev");
    std::vector<std::shared_ptr<CameraDevice>> devices(
        const std::vector<CameraDeviceType>& types) const override;
    std::shared_ptr<CameraDevice> defaultDevice() const override;

private:
    std::vector<std::shared_ptr<CameraDevice>> scan() const;

    std::string m_folder;
    mutable std::mutex m_mutex;
    mutable std::vector<std::shared_ptr<CameraDevice>> m_known;
};

CameraDiscovery& systemCameraDiscovery();

}  // namespace vexelo
