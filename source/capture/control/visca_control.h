#pragma once

#include <array>
#include <memory>

#include "capture/call_site.h"
#include "capture/control/serial_line.h"
#include "core/component.h"
#include "core/os/lock.h"
#include "vantu/camera_control.h"

namespace vantu {

// The first camera of a VISCA chain, as a camera object with speeds and six presets. Each call blocks until the camera
// has completed the command. The lock keeps the host's presets and a controller's motion from mixing their replies.
class CVISCAControl final : public CComponent<IVideoCameraPTZF, IPTZFFeaturePreset>
{
public:
    [[nodiscard]] static KvResult CreateInstance(std::unique_ptr<ISerialLine> pLine, uint32_t ulPort,
                                                 IKvUnknown** ppOut)
    {
        return CreateComponent<CVISCAControl>(ppOut, std::move(pLine), ulPort);
    }

    // Set-up, while no other thread knows the object: it talks to the camera without the lock.
    [[nodiscard]] bool Init(std::unique_ptr<ISerialLine> pLine, uint32_t ulPort) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    KvResult VideoCameraPTZFGet(uint32_t ulProperty, int32_t* plValue) override;
    KvResult VideoCameraPTZFSet(uint32_t ulProperty, int32_t lValue) override;
    KvResult VideoCameraPTZFGetRange(uint32_t ulProperty, int32_t* plMin, int32_t* plMax, int32_t* plStep,
                                     int32_t* plDefault) override;

    KvResult GetPresetCount(uint32_t* pulCount) override;
    KvResult SetPreset(uint32_t ulIndex) override;
    KvResult GotoPreset(uint32_t ulIndex) override;

private:
    using Bytes = std::span<const uint8_t>;

    // The bytes past the length are 0, so that a short reply can be read like a whole one.
    struct Package
    {
        std::array<uint8_t, 16> bytes{};
        size_t length = 0;
    };

    // The numbers appear in traces.
    enum PanTiltCode : uint32_t
    {
        kUp = 0,
        kDown = 1,
        kLeft = 2,
        kRight = 3,
        kStopTurning = 8,
    };
    enum LensCode : uint32_t
    {
        kTeleOrFar = 0,
        kWideOrNear = 1,
        kStopLens = 2,
    };

    CallSite Site(const char* szOperation) const { return {this, "CVISCAControl", szOperation}; }
    [[nodiscard]] KvResult CheckProperty(const char* szOperation, uint32_t ulProperty) const;

    [[nodiscard]] bool SetAddress();
    [[nodiscard]] bool Clear();
    void DeviceTypeInq();
    void FocusModeInq();
    void MemoryInq();

    [[nodiscard]] bool PanTilt(PanTiltCode code);
    [[nodiscard]] bool MoveLens(const char* szOperation, uint8_t ucCommand, LensCode code);
    [[nodiscard]] bool UseMemory(const char* szOperation, uint8_t ucAction, uint32_t ulIndex);

    std::optional<Package> Ask(const char* szOperation, Bytes request, const char* szShortWrite);
    [[nodiscard]] bool CommandSend(Bytes command);
    [[nodiscard]] bool Transmit(const CallSite& site, Bytes request, const char* szShortWrite)
        VANTU_REQUIRES(m_csExchange);
    [[nodiscard]] bool ReceiveShortReply(const char* szMissing, const char* szWrongSize) VANTU_REQUIRES(m_csExchange);
    [[nodiscard]] bool ReceivePackage(Package& package) VANTU_REQUIRES(m_csExchange);
    void DumpPackage(const Package& package) const;

    CCriticalSection m_csExchange;
    std::unique_ptr<ISerialLine> m_sp VANTU_PT_GUARDED_BY(m_csExchange);
};

} // namespace vantu
