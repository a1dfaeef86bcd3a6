// Pan, tilt, zoom and focus. A "camera object" is a capturer, a VISCA camera (GContent::CreateVISCAControl) or a
// host's own object that answers IVideoCameraPTZF; GContent::CreatePTZFControllor builds a joystick over one.
#pragma once

#include "vantu/base.h"

namespace vantu {

// The properties of IVideoCameraPTZF: four positions, and four speeds of which 0 stops the motion.
inline constexpr uint32_t kPTZFPan = 1;
inline constexpr uint32_t kPTZFTilt = 2;
inline constexpr uint32_t kPTZFZoom = 3;
inline constexpr uint32_t kPTZFFocus = 4;
inline constexpr uint32_t kPTZFPanRelative = 5;
inline constexpr uint32_t kPTZFTiltRelative = 6;
inline constexpr uint32_t kPTZFZoomRelative = 7;
inline constexpr uint32_t kPTZFFocusRelative = 8;

// Direct access to a camera's controls, from any thread. Calls block until the camera has answered; out pointers may
// be null. Positions are in the camera's own units, within the range that VideoCameraPTZFGetRange gives; for a speed
// only the sign counts. An unknown property gives kInvalidArgument, one that the camera lacks kFailed.
class IVideoCameraPTZF : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoCameraPTZF> kIid{"745DF0A9-8593-493B-AAD8-2344BC556E0B"};

    virtual KvResult VideoCameraPTZFGet(uint32_t ulProperty, int32_t* plValue) = 0;
    virtual KvResult VideoCameraPTZFSet(uint32_t ulProperty, int32_t lValue) = 0;
    virtual KvResult VideoCameraPTZFGetRange(uint32_t ulProperty, int32_t* plMin, int32_t* plMax, int32_t* plStep,
                                             int32_t* plDefault) = 0;
};

// Raw access to the vendor extension units of a USB camera, each named by its GUID. Any thread; calls block until the
// camera has answered. ulSelector is the unit's control number, and pData holds ulSize bytes.
class IVideoCameraXU : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoCameraXU> kIid{"3E97809B-01B9-4996-ADDB-D7003674F91C"};

    // Finds the node that carries the unit; kNothingDone when the camera has no such unit.
    virtual KvResult VideoCameraXURequireUnitId(const KvIid* pUnit, uint32_t* pulNodeId) = 0;
    virtual KvResult VideoCameraXUSetProperty(const KvIid* pUnit, uint32_t ulNodeId, uint32_t ulSelector, void* pData,
                                              uint32_t ulSize) = 0;
    // Fails unless the camera gives exactly ulSize bytes.
    virtual KvResult VideoCameraXUGetProperty(const KvIid* pUnit, uint32_t ulNodeId, uint32_t ulSelector, void* pData,
                                              uint32_t ulSize) = 0;
};

// Moves a camera like a joystick. Each direction is -1, 0 or +1. The calls return at once; the camera is driven
// from the controller's own thread. Releasing the controller stops the camera.
class IPTZFControllor : public IKvUnknown
{
public:
    static constexpr InterfaceId<IPTZFControllor> kIid{"D55273E0-5E09-41F2-86A4-EAB6E1A8653F"};

    // The motion ends by itself ulDurationMs after this call or the last Continue.
    virtual KvResult Start(int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus, uint32_t ulDurationMs) = 0;
    // Continue and Stop must repeat the directions of Start, or they are ignored. kNothingDone before any Start.
    virtual KvResult Continue(int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus) = 0;
    virtual KvResult Stop(int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus) = 0;
    // Which axes the camera can move.
    virtual KvResult GetCapabilities(bool* pbPan, bool* pbTilt, bool* pbZoom, bool* pbFocus) = 0;
};

// Stored camera positions, numbered from 0 to the count - 1. Offered by VISCA cameras, and by the controllers of
// cameras that have them. Calls block until the camera has answered; kFailed for a number past the last.
class IPTZFFeaturePreset : public IKvUnknown
{
public:
    static constexpr InterfaceId<IPTZFFeaturePreset> kIid{"49281045-D937-49B3-AB36-6CFF433343E1"};

    virtual KvResult GetPresetCount(uint32_t* pulCount) = 0;
    virtual KvResult SetPreset(uint32_t ulIndex) = 0;
    virtual KvResult GotoPreset(uint32_t ulIndex) = 0;
};

// A camera that frames the people in the room by itself. Offered by the controllers of cameras that can.
class IPTZFFeatureIntelligentZoom : public IKvUnknown
{
public:
    static constexpr InterfaceId<IPTZFFeatureIntelligentZoom> kIid{"DBAA6E2D-77A7-4D2E-A7ED-E56C62C61162"};

    virtual KvResult SupportIntelligentZoom(bool* pbSupported) = 0;
    virtual KvResult GetIntelligentZoom(bool* pbEnabled) = 0;
    virtual KvResult SetIntelligentZoom(bool bEnable) = 0;
};

// A host's camera object answers this to say that it is a robotic stand, whose axes may come and go.
class IKUBIControl : public IKvUnknown
{
public:
    static constexpr InterfaceId<IKUBIControl> kIid{"8AA210CB-8BA6-4ACF-AEB5-38E6CA2B2709"};
};

// Offered by the controller of a robotic stand.
class IKUBIPTZFControllor : public IKvUnknown
{
public:
    static constexpr InterfaceId<IKUBIPTZFControllor> kIid{"79C0ADA4-C46C-40AD-893C-95E31A345C4C"};

    virtual KvResult SetTiltInverted(bool bInverted) = 0;
};

// The observer of GContent::CreateKUBIControl, which creates nothing in this engine: it is never called.
class IKUBIDeviceSink_RealTime
{
public:
    virtual KvResult OnKUBIDeviceStatus(uint32_t ulStatus) = 0;

protected:
    ~IKUBIDeviceSink_RealTime() = default;
};

} // namespace vantu
