#include "sharing/share_box/share_box_source.h"

#include <cstring>
#include <new>

#include "capture/cards/av_capture_card.h"
#include "capture/cards/av_capture_magewell.h"
#include "core/os/clock.h"
#include "core/os/windows/text.h"

namespace vantu {
namespace {

constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = 1;

// A card's audio device appears a moment after its video device.
constexpr int kAudioAttempts = 10;
constexpr uint32_t kAudioRetryMs = 100;

CaptureCardType CardTypeOf(const UsbId& id)
{
    if (id.usVendor == kSdkCardVendor)
        return kSdkCard;
    return id == UsbId{kDirectShowCardVendor, kDirectShowCardProduct} ? kDirectShowCard : kNoCard;
}

// The host's names need not be terminated.
std::string NameOf(const char* szName, uint32_t ulLen)
{
    return szName ? std::string(szName, strnlen(szName, ulLen)) : std::string();
}

} // namespace

int32_t VOPABOXASSourceManager::Create(GContent& content, CaptureCardSink* pSink, IVOPABOXASSource** ppSource)
{
    std::unique_ptr<VOPABOXASSourceManager> pManager(new (std::nothrow) VOPABOXASSourceManager(content, pSink));
    if (!ppSource || !pManager || !pManager->Init())
        return kFailure;
    *ppSource = pManager.release();
    return kSuccess;
}

int32_t VOPABOXASSourceManager::Destroy(IVOPABOXASSource* pSource)
{
    delete pSource;
    return kSuccess;
}

bool VOPABOXASSourceManager::Init()
{
    TraceObj(kTraceInfo, this, "VOPABOXASSourceManager::Init");
    return m_engine && Succeeded(m_engine.Content().CreateVideoCapDevicesNotifier(this, m_pNotifier.Put()));
}

VOPABOXASSourceManager::~VOPABOXASSourceManager()
{
    const CAutoLock lock(m_cs);
    TraceObj(kTraceInfo, this, "VOPABOXASSourceManager::unInit, m_CAPCardASSource = 0x%x, m_bInited = %d",
             CardAddress(), static_cast<bool>(m_pNotifier));
    m_pNotifier.Reset();
    DropCard(false);
}

void VOPABOXASSourceManager::StartCapture(const char* szName, uint32_t ulLen)
{
    const CAutoLock lock(m_cs);
    const std::string strName = NameOf(szName, ulLen);
    TraceObj(kTraceInfo, this,
             "VOPABOXASSourceManager::StartCapture,pVideoDevice name = 0x%x,name = %s,m_availableDeviceType = %d",
             TraceAddress(szName), strName.c_str(), m_availableDeviceType);

    uint32_t ulAvailable = kAllCards;
    if (const std::optional<UsbId> id = ParseUsbVidPid(strName)) {
        TraceObj(kTraceInfo, this, "VOPABOXASSourceManager::StartCapture,pVideoDevice vid = 0x%x,pid = 0x%x",
                 id->usVendor, id->usProduct);
        if (m_availableDeviceType != kAllCards || CardTypeOf(*id) != kNoCard) {
            StopCapture();
            ulAvailable &= ~(id->usVendor == kDirectShowCardVendor ? kDirectShowCard : CardTypeOf(*id));
        }
    }
    m_availableDeviceType = ulAvailable;
    if (!m_bStarted)
        StartCardCapture();
}

void VOPABOXASSourceManager::StartCardCapture()
{
    TraceObj(kTraceInfo, this, "VOPABOXASSourceManager::StartCardCapture,m_bHasNeededVideoCapCard = %d",
             m_bHasNeededVideoCapCard);
    m_bStarted = true;
    CreateASSourceInstance();
    TraceObj(kTraceInfo, this, "VOPABOXASSourceManager::StartCardCapture, m_CAPCardASSource = 0x%x", CardAddress());
    Report(m_bHasNeededVideoCapCard ? kCardFound : kCardMissing);
}

void VOPABOXASSourceManager::StopCapture()
{
    const CAutoLock lock(m_cs);
    TraceObj(kTraceInfo, this, "VOPABOXASSourceManager::StopCapture, m_CAPCardASSource = 0x%x,m_deviceType = %d",
             CardAddress(), m_deviceType.load());
    m_bStarted = false;
    DropCard(false);
}

bool VOPABOXASSourceManager::SameWithASSouceDevice(const char* szName, uint32_t ulLen)
{
    const std::string strName = NameOf(szName, ulLen);
    const std::optional<UsbId> id = ParseUsbVidPid(strName);
    if (!id)
        return false;
    TraceObj(kTraceInfo, this, "VOPABOXASSourceManager::SameWithASSouceDevice,pVideoDevice name = %s,m_deviceType = %d",
             strName.c_str(), m_deviceType.load());
    const CaptureCardType type = CardTypeOf(*id);
    return type != kNoCard && type == m_capturedType;
}

KvResult VOPABOXASSourceManager::OnVideoCapDeviceChange(const wchar_t* szDevicePath, VideoCapDeviceChange change)
{
    const std::string strPath = ToUtf8(szDevicePath);
    TraceObj(kTraceInfo, this, "VOPABOXASSourceManager::OnVideoCapDeviceChange, deviceName = %s, type = %d",
             strPath.c_str(), change);
    const std::optional<UsbId> id = ParseUsbVidPid(strPath);
    if (!id)
        return kNothingDone;
    TraceObj(kTraceInfo, this, "VOPABOXASSourceManager::OnVideoCapDeviceChange, vid = 0x%x, pid = 0x%x", id->usVendor,
             id->usProduct);

    const CAutoLock lock(m_cs);
    if ((CardTypeOf(*id) & m_availableDeviceType) == 0)
        return kOk;
    if (change == VideoCapDeviceChange_Added)
        DeviceAdd();
    else
        DeviceRemove();
    return kOk;
}

void VOPABOXASSourceManager::DeviceAdd()
{
    TraceObj(kTraceInfo, this,
             "VOPABOXASSourceManager::DeviceAdd, m_bHasNeededVideoCapCard = %d,  m_CAPCardASSource = 0x%x",
             m_bHasNeededVideoCapCard, CardAddress());
    if (m_bHasNeededVideoCapCard)
        return;
    CreateASSourceInstance();
    if (m_bHasNeededVideoCapCard)
        Report(kCardFound);
    TraceObj(kTraceInfo, this,
             "VOPABOXASSourceManager::DeviceAdd, m_bHasNeededVideoCapCard = %d, m_CAPCardASSource = 0x%x end",
             m_bHasNeededVideoCapCard, CardAddress());
}

void VOPABOXASSourceManager::DeviceRemove()
{
    TraceObj(kTraceInfo, this,
             "VOPABOXASSourceManager::DeviceRemove, m_bHasNeededVideoCapCard = %d, m_CAPCardASSource = 0x%x",
             m_bHasNeededVideoCapCard, CardAddress());
    if (!m_bHasNeededVideoCapCard)
        return;
    if (m_CAPCardASSource) {
        DropCard(true);
        Report(kCardMissing);
    }
    CreateASSourceInstance();
    if (m_bHasNeededVideoCapCard)
        Report(kCardFound);
    TraceObj(kTraceInfo, this,
             "VOPABOXASSourceManager::DeviceRemove, m_bHasNeededVideoCapCard = %d,  m_CAPCardASSource = 0x%x end",
             m_bHasNeededVideoCapCard, CardAddress());
}

// Looks for a card afresh, and starts it if the host wants pictures.
void VOPABOXASSourceManager::CreateASSourceInstance()
{
    TraceObj(kTraceInfo, this,
             "VOPABOXASSourceManager::CreateASSourceInstance, m_deviceType = %d, m_availableDeviceType = %d",
             m_deviceType.load(), m_availableDeviceType);
    m_CAPCardASSource.reset();
    m_bHasNeededVideoCapCard = false;
    m_capturedType = kNoCard;
    m_deviceType = ProbeCards();
    if (m_deviceType == kNoCard)
        return;

    m_CAPCardASSource = CreateCard(m_deviceType);
    const int nDevices = m_CAPCardASSource ? AwaitDevices() : 0;
    m_bHasNeededVideoCapCard = nDevices > 0;
    TraceObj(kTraceInfo, this,
             "VOPABOXASSourceManager::CreateASSourceInstance, deviceCount = %d, m_bHasNeededVideoCapCard = %d,  "
             "m_CAPCardASSource = 0x%x",
             nDevices, m_bHasNeededVideoCapCard, CardAddress());
    if (m_bStarted && m_bHasNeededVideoCapCard) {
        m_CAPCardASSource->StartCapture();
        m_capturedType = m_deviceType.load();
    }
}

std::unique_ptr<CCaptureCard> VOPABOXASSourceManager::CreateCard(CaptureCardType type) const
{
    return type == kSdkCard ? AVCaptureMagewell::Create(m_engine.Content(), m_pSink)
                            : CAVCaptureCard::Create(m_engine.Content(), m_pSink, type);
}

// The kind with audio is preferred.
CaptureCardType VOPABOXASSourceManager::ProbeCards() const
{
    for (const CaptureCardType type : {kSdkCard, kDirectShowCard}) {
        const std::unique_ptr<CCaptureCard> pCard = (m_availableDeviceType & type) ? CreateCard(type) : nullptr;
        if (pCard && pCard->DeviceVideoCount() > 0)
            return type;
    }
    return kNoCard;
}

// The number of video devices, once the audio is there too or has been given up.
int VOPABOXASSourceManager::AwaitDevices()
{
    for (int nAttempt = 1;; ++nAttempt) {
        const int nDevices = m_CAPCardASSource->DeviceVideoCount();
        if (nDevices == 0 || m_CAPCardASSource->DeviceAudioCount() > 0 || nAttempt == kAudioAttempts)
            return nDevices;
        SleepMs(kAudioRetryMs);
    }
}

void VOPABOXASSourceManager::DropCard(bool bDeviceRemoved)
{
    if (m_CAPCardASSource)
        m_CAPCardASSource->StopCapture(bDeviceRemoved);
    m_CAPCardASSource.reset();
}

void VOPABOXASSourceManager::Report(CaptureCardState state) const
{
    if (m_pSink)
        m_pSink->OnVOPABOXASSourceChange(state);
}

} // namespace vantu
