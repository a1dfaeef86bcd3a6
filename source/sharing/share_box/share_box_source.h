#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "capture/cards/capture_card.h"
#include "capture/device/device_path.h"
#include "core/ref_ptr.h"
#include "vantu/capture_device.h"

namespace vantu {

// Finds the capture card that a presenter's laptop is plugged into, keeps it capturing and follows cards that come and
// go. The host calls from its thread and the notifier from the creating thread; one lock covers everything but
// SameWithASSouceDevice, which the sink may call on a card's thread while the lock's holder waits for that thread.
class VOPABOXASSourceManager final : public IVOPABOXASSource, private IVideoCapDeviceNotificationObserver
{
public:
    // The bodies of the two functions that GetMethod hands out.
    static int32_t Create(GContent& content, CaptureCardSink* pSink, IVOPABOXASSource** ppSource);
    static int32_t Destroy(IVOPABOXASSource* pSource);

    ~VOPABOXASSourceManager() override;

    void StartCapture(const char* szName, uint32_t ulLen) override;
    bool SameWithASSouceDevice(const char* szName, uint32_t ulLen) override;
    void StopCapture() override;

private:
    static constexpr uint32_t kAllCards = kSdkCard | kDirectShowCard;

    VOPABOXASSourceManager(GContent& content, CaptureCardSink* pSink) : m_engine(content), m_pSink(pSink) {}
    [[nodiscard]] bool Init();

    KvResult OnVideoCapDeviceChange(const wchar_t* szDevicePath, VideoCapDeviceChange change) override;
    void DeviceAdd() VANTU_REQUIRES(m_cs);
    void DeviceRemove() VANTU_REQUIRES(m_cs);

    void StartCardCapture() VANTU_REQUIRES(m_cs);
    void CreateASSourceInstance() VANTU_REQUIRES(m_cs);
    std::unique_ptr<CCaptureCard> CreateCard(CaptureCardType type) const;
    CaptureCardType ProbeCards() const VANTU_REQUIRES(m_cs);
    int AwaitDevices() VANTU_REQUIRES(m_cs);
    void DropCard(bool bDeviceRemoved) VANTU_REQUIRES(m_cs);
    void Report(CaptureCardState state) const;
    uint32_t CardAddress() const VANTU_REQUIRES(m_cs) { return TraceAddress(m_CAPCardASSource.get()); }

    const CEngineHold m_engine;
    CaptureCardSink* const m_pSink;

    CCriticalSection m_cs;
    RefPtr<IKvUnknown> m_pNotifier;
    uint32_t m_availableDeviceType VANTU_GUARDED_BY(m_cs) = kAllCards; // the kinds that the host does not use itself
    std::atomic<CaptureCardType> m_deviceType = kNoCard;               // the kind found last
    std::atomic<CaptureCardType> m_capturedType = kNoCard;             // that kind, if its capture was started
    bool m_bStarted VANTU_GUARDED_BY(m_cs) = false;                    // the host wants pictures
    bool m_bHasNeededVideoCapCard VANTU_GUARDED_BY(m_cs) = false;
    std::unique_ptr<CCaptureCard> m_CAPCardASSource VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
