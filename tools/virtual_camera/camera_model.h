// What a virtual camera offers, how it misbehaves and what was asked of it. Each use of a camera makes a new filter or
// media source, so all of this lives outside them.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "windows/dscapture/base/media_type.h"

namespace vantu {

// The interface classes that appear in device paths.
inline constexpr wchar_t kCaptureClass[] = L"{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
inline constexpr wchar_t kVideoClass[] = L"{6994ad05-93ef-11d0-a3cc-00a0c9223196}";
inline constexpr wchar_t kVideoCameraClass[] = L"{e5323777-f976-4f5b-9b55-b94699c46e44}";

std::wstring UsbDevicePath(uint16_t usVid, uint16_t usPid, const wchar_t* szClass = kCaptureClass);
// The same device path under another interface class.
std::wstring WithInterfaceClass(std::wstring strPath, const wchar_t* szClass);

struct CameraFormat
{
    // One size at one rate. A negative height means rows from the top down.
    CameraFormat(const GUID& subtype, LONG lWidth, LONG lHeight, REFERENCE_TIME timePerFrame = kDefaultTimePerFrame,
                 bool bVideoInfo2 = false);

    CameraFormat& WithIntervals(REFERENCE_TIME shortest, REFERENCE_TIME longest);
    CameraFormat& WithSizesUpTo(SIZE largest, int nStep);

    CMediaType type;
    VIDEO_STREAM_CONFIG_CAPS caps{};
};

enum class CameraFault
{
    kNone,
    kCrashInBind,
    kCrashInJoinGraph,
    kCrashInConnect,
    kCrashInRelease, // when the filter is destroyed
    kFailToRun,
};

struct CameraControl
{
    long lMin = 0;
    long lMax = 0;
    long lStep = 0;
    long lDefault = 0;
    long lValue = 0;
};

struct ControlWrite
{
    long lProperty;
    long lValue;
    long lFlags;

    bool operator==(const ControlWrite&) const = default;
};

struct CrossbarInput
{
    long lPhysicalType;
    bool bRoutable = true;
};

// Set the first groups before the camera is used; take the lock for the last group while it is in use.
struct CameraModel
{
    // Writes the bytes of picture ulNumber in the given type into picture, keeping its block when it is large enough.
    using Painter = std::function<void(const CMediaType& type, uint32_t ulNumber, std::vector<uint8_t>& picture)>;
    using Sender =
        std::function<HRESULT(std::span<const uint8_t> picture, const uint8_t** ppWritten, const CMediaType* pNewType)>;

    std::wstring strName = L"Camera";
    std::optional<std::wstring> strDevicePath = UsbDevicePath(0x1234, 0x5678); // none for a software device
    std::wstring strDisplayName = L"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\Camera";
    std::vector<CameraFormat> formats; // the first is the default
    int nCapsRecordSize = sizeof(VIDEO_STREAM_CONFIG_CAPS);
    bool bDigitalVideo = false;
    bool bPropertyPages = false;
    std::vector<CrossbarInput> crossbarInputs;
    std::optional<GUID> extensionUnit;
    std::atomic<CameraFault> fault = CameraFault::kNone;

    bool bOwnAllocator = false;
    long lBufferAlignment = 1;
    long lBufferPrefix = 0;
    // With a painter the camera runs by itself; without one it sends only what Send is given.
    Painter painter;

    std::recursive_mutex lock;
    std::map<long, CameraControl> controls; // by camera-control property
    std::vector<ControlWrite> controlWrites;
    std::map<ULONG, std::vector<uint8_t>> extensionValues; // by selector
    std::optional<CMediaType> formatSet;
    std::atomic<int> nLiveFilters = 0;
    Sender sender; // set by the filter that is running

    // Sends one picture down the running DirectShow graph, on the calling thread, and tells where it was written. A
    // new type goes with the picture, as the first of that type.
    HRESULT Send(std::span<const uint8_t> picture, const uint8_t** ppWritten = nullptr,
                 const CMediaType* pNewType = nullptr);
    // Raises an access violation when that is the fault to have.
    void CrashOn(CameraFault moment) const;
};

// Plays a scene of test_scene.h in YUY2, I420 or NV12.
CameraModel::Painter ScenePainter(uint32_t ulScene);

} // namespace vantu
