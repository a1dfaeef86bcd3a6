#pragma once

#include <dshow.h>

#include <vector>

#include "capture/call_site.h"
#include "core/os/windows/com_ptr.h"
#include "vantu/video_capturer.h"

namespace vantu {

// The DirectShow capturer's IVideoCrossBar: the switch in front of a capture card's analog input. The capturer hands
// the interface out only when there is one.
class CCrossBarPort : public IVideoCrossBar
{
public:
    KvResult GetCrossBarInput(uint32_t ulIndex, char* szName, uint32_t* pulLen) override;
    KvResult GetCrossBarOutput(uint32_t ulIndex, char* szName, uint32_t* pulLen) override;
    KvResult ConnectCrossBar(uint32_t ulInput, uint32_t ulOutput) override;
    KvResult GetCrossBarConnectedTo(uint32_t* pulInput, uint32_t* pulOutput) override;

protected:
    // Looks upstream of a capture filter whose graph has been connected.
    void ProcessCrossBar(IBaseFilter* pCaptureFilter);

    ComPtr<IAMCrossbar> m_pCrossbar;

private:
    CallSite CrossBarSite(const char* szOperation) const { return {this, "CDSVideoCapturer", szOperation}; }
    [[nodiscard]] bool ListVideoInputs(IAMCrossbar* pCrossbar);
    [[nodiscard]] KvResult GetPinName(const char* szOperation, bool bInput, long lPin, char* szName, uint32_t* pulLen);

    long m_lOutput = -1;        // the crossbar's output pin that feeds the camera
    std::vector<long> m_inputs; // the video input pins that can be routed to it
};

} // namespace vantu
