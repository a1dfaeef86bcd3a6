#include "xistream/xistream.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/os/lock.h"
#include "xistream/xistream_driver.h"

namespace vantu {
namespace {

// Its lock is held during a callback, which is how stopping waits for one.
class CDevice
{
public:
    CDevice(IXisDriver* pDriver, XisMedium medium, const wchar_t* szId)
        : m_pOwner(pDriver), m_medium(medium), m_strId(szId)
    {}

    const IXisDriver* Owner() const { return m_pOwner; }
    XisMedium Medium() const { return m_medium; }
    const std::wstring& Id() const { return m_strId; }

    bool Perform(XisStep step, std::initializer_list<int32_t> values = {})
    {
        const CAutoLock lock(m_cs);
        return m_bPlugged && m_pOwner->Perform(step, values.begin(), values.size());
    }

    bool Open()
    {
        const CAutoLock lock(m_cs);
        if (m_bOpen || !Perform(XisStep::kOpen))
            return false;
        m_bOpen = true;
        return true;
    }

    bool SetCallback(XisCallback pfnCallback, void* pContext)
    {
        const CAutoLock lock(m_cs);
        if (!Perform(XisStep::kSetCallback))
            return false;
        m_pfnCallback = pfnCallback;
        m_pContext = pContext;
        return true;
    }

    bool Start()
    {
        const CAutoLock lock(m_cs);
        m_bStarted = m_bStarted || Perform(XisStep::kStart);
        return m_bStarted;
    }

    void Stop()
    {
        const CAutoLock lock(m_cs);
        if (m_bStarted)
            Perform(XisStep::kStop);
        m_bStarted = false;
    }

    void Close()
    {
        const CAutoLock lock(m_cs);
        Stop();
        Perform(XisStep::kClose);
        m_pfnCallback = nullptr;
        m_bOpen = false;
    }

    void Unplug()
    {
        const CAutoLock lock(m_cs);
        m_bPlugged = m_bStarted = false;
    }

    bool Deliver(const uint8_t* pData, int32_t lPitchOrLength)
    {
        const CAutoLock lock(m_cs);
        if (m_bStarted && m_pfnCallback)
            m_pfnCallback(pData, lPitchOrLength, m_pContext);
        return m_bStarted;
    }

private:
    IXisDriver* const m_pOwner;
    const XisMedium m_medium;
    const std::wstring m_strId;

    CCriticalSection m_cs;
    bool m_bPlugged VANTU_GUARDED_BY(m_cs) = true;
    bool m_bOpen VANTU_GUARDED_BY(m_cs) = false;
    bool m_bStarted VANTU_GUARDED_BY(m_cs) = false;
    XisCallback m_pfnCallback VANTU_GUARDED_BY(m_cs) = nullptr;
    void* m_pContext VANTU_GUARDED_BY(m_cs) = nullptr;
};

using Devices = std::vector<std::shared_ptr<CDevice>>;

CCriticalSection g_cs; // guards the two below; never held while a device is called
uint32_t g_ulUsers VANTU_GUARDED_BY(g_cs) = 0;
Devices g_devices VANTU_GUARDED_BY(g_cs);

Devices VisibleDevices(XisMedium medium)
{
    const CAutoLock lock(g_cs);
    Devices devices = g_ulUsers > 0 ? g_devices : Devices();
    std::erase_if(devices, [&](const auto& pDevice) { return pDevice->Medium() != medium; });
    return devices;
}

std::shared_ptr<CDevice> DeviceOf(const IXisDriver* pDriver)
{
    const CAutoLock lock(g_cs);
    const auto found = std::ranges::find(g_devices, pDriver, &CDevice::Owner);
    return found != g_devices.end() ? *found : nullptr;
}

bool GetInfo(XisMedium medium, int32_t lIndex, XisCaptureInfo* pInfo)
{
    const Devices devices = VisibleDevices(medium);
    if (!pInfo || static_cast<size_t>(lIndex) >= devices.size())
        return false;
    *pInfo = {};
    devices[static_cast<size_t>(lIndex)]->Id().copy(pInfo->szDShowID, std::size(pInfo->szDShowID) - 1);
    return true;
}

} // namespace

struct XisCapture
{
    static XisCapture* Open(XisMedium medium, const wchar_t* szId)
    {
        for (const auto& pDevice : VisibleDevices(medium)) {
            if (!szId || pDevice->Id() != szId)
                continue;
            std::unique_ptr<XisCapture> pCapture(new (std::nothrow) XisCapture{pDevice});
            return pCapture && pDevice->Open() ? pCapture.release() : nullptr;
        }
        return nullptr;
    }

    std::shared_ptr<CDevice> pDevice;
};

bool XIS_Initialize()
{
    const CAutoLock lock(g_cs);
    ++g_ulUsers;
    return true;
}

bool XIS_Uninitialize()
{
    const CAutoLock lock(g_cs);
    if (g_ulUsers == 0)
        return false;
    --g_ulUsers;
    return true;
}

int32_t XIS_GetVideoCaptureCount()
{
    return static_cast<int32_t>(VisibleDevices(XisMedium::kVideo).size());
}

int32_t XIS_GetAudioCaptureCount()
{
    return static_cast<int32_t>(VisibleDevices(XisMedium::kAudio).size());
}

bool XIS_GetVideoCaptureInfo(int32_t lIndex, XisCaptureInfo* pInfo)
{
    return GetInfo(XisMedium::kVideo, lIndex, pInfo);
}

bool XIS_GetAudioCaptureInfoEx(int32_t lIndex, XisCaptureInfo* pInfo)
{
    return GetInfo(XisMedium::kAudio, lIndex, pInfo);
}

XisCapture* XIS_OpenVideoCapture(const wchar_t* szId)
{
    return XisCapture::Open(XisMedium::kVideo, szId);
}

XisCapture* XIS_OpenAudioCaptureEx(const wchar_t* szId)
{
    return XisCapture::Open(XisMedium::kAudio, szId);
}

bool XIS_SetVideoCaptureBuffering(XisCapture* hCapture, int32_t lPictures)
{
    return hCapture && hCapture->pDevice->Perform(XisStep::kSetBuffering, {lPictures});
}

bool XIS_SetVideoCaptureFormat(XisCapture* hCapture, int32_t lColourFormat, int32_t lWidth, int32_t lHeight,
                               int32_t lFrameDuration)
{
    return hCapture &&
           hCapture->pDevice->Perform(XisStep::kSetFormat, {lColourFormat, lWidth, lHeight, lFrameDuration});
}

bool XIS_SetAudioCaptureFormat(XisCapture* hCapture, int32_t lSampleRate, int32_t lChannels, int32_t lFrameBytes,
                               int32_t lFrameCount)
{
    return hCapture &&
           hCapture->pDevice->Perform(XisStep::kSetFormat, {lSampleRate, lChannels, lFrameBytes, lFrameCount});
}

bool XIS_SetVideoCaptureCallbackEx(XisCapture* hCapture, XisCallback pfnCallback, void* pContext, int32_t)
{
    return hCapture && hCapture->pDevice->SetCallback(pfnCallback, pContext);
}

bool XIS_StartVideoCapture(XisCapture* hCapture)
{
    return hCapture && hCapture->pDevice->Start();
}

void XIS_StopVideoCapture(XisCapture* hCapture)
{
    if (hCapture)
        hCapture->pDevice->Stop();
}

void XIS_CloseVideoCapture(XisCapture* hCapture)
{
    if (hCapture)
        hCapture->pDevice->Close();
    delete hCapture;
}

// Once it is open, an audio device is handled like a video device.

bool XIS_SetAudioCaptureCallbackEx(XisCapture* hCapture, XisCallback pfnCallback, void* pContext)
{
    return XIS_SetVideoCaptureCallbackEx(hCapture, pfnCallback, pContext, 0);
}

bool XIS_StartAudioCapture(XisCapture* hCapture)
{
    return XIS_StartVideoCapture(hCapture);
}

void XIS_StopAudioCapture(XisCapture* hCapture)
{
    XIS_StopVideoCapture(hCapture);
}

void XIS_CloseAudioCapture(XisCapture* hCapture)
{
    XIS_CloseVideoCapture(hCapture);
}

void XIS_PlugDevice(IXisDriver* pDriver, XisMedium medium, const wchar_t* szId)
{
    const CAutoLock lock(g_cs);
    g_devices.push_back(std::make_shared<CDevice>(pDriver, medium, szId));
}

void XIS_UnplugDevice(IXisDriver* pDriver)
{
    const std::shared_ptr<CDevice> pDevice = DeviceOf(pDriver);
    if (!pDevice)
        return;
    pDevice->Unplug();
    const CAutoLock lock(g_cs);
    std::erase(g_devices, pDevice);
}

bool XIS_DeliverData(IXisDriver* pDriver, const uint8_t* pData, int32_t lPitchOrLength)
{
    const std::shared_ptr<CDevice> pDevice = DeviceOf(pDriver);
    return pDevice && pDevice->Deliver(pData, lPitchOrLength);
}

} // namespace vantu
