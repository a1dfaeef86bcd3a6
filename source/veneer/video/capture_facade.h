#pragma once

#include "veneer/video/capture_unit.h"
#include "veneer/video/channel_units.h"
#include "veneer/video/source_facade.h"

namespace vantu {

// The operations on a running camera. The traces of a missing capturer, controller or extractor name the operation that
// the host called, hence __func__.
class CVeneer_VideoCapture : public CSourceFacade
{
    using Unit = CVeneer_VideoCapture_Unit;

public:
    explicit CVeneer_VideoCapture(CVeneer_VideoSharedData& shared) : CSourceFacade(shared, "CVeneer_VideoCapture") {}

    KvResult CreateCapture(IVideoCapDevice* hDevice, const VideoFormat* pFormat, float fFrameRate,
                           Unit** phCapture) override
    {
        return hDevice ? CreateUnit("CreateCapture", phCapture, hDevice, pFormat, fFrameRate) : kInvalidArgument;
    }
    KvResult DestroyCapture(Unit* pUnit) override { return DestroyUnit(pUnit); }
    KvResult RecreateCapture(Unit* pUnit, const VideoFormat* pFormat, float fFrameRate) override
    {
        return Forward(pUnit, &Unit::RecreateCapture, pFormat, fFrameRate);
    }
    KvResult EnableFaceBeautification(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(pUnit, &Unit::EnableFaceBeautification, IsOn(bEnable));
    }
    KvResult EnableVideoDataCB(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(pUnit, &Unit::EnableVideoDataCB, IsOn(bEnable));
    }
    KvResult GetCaptureFrameCount(Unit* pUnit, uint32_t* pulCount) override
    {
        return Forward(pUnit, &Unit::GetFrameCount, pulCount);
    }

    KvResult StartCapture(Unit* pUnit) override { return Forward(CapturerOf(pUnit, __func__), &IVideoCapturer::Start); }
    KvResult StopCapture(Unit* pUnit) override { return Forward(CapturerOf(pUnit, __func__), &IVideoCapturer::Stop); }
    KvResult GetCaptureOutputVideoFormat(Unit* pUnit, VideoFormat* pFormat, float* pfFramesPerSecond) override
    {
        return Forward(CapturerOf(pUnit, __func__), &IVideoCapturer::GetOutputVideoFormat, pFormat, pfFramesPerSecond);
    }
    KvResult GetCaptureCrossBarInput(Unit* pUnit, uint32_t ulIndex, char* szName, uint32_t* pulLen) override
    {
        return Forward(CapturerOf(pUnit, __func__), &IVideoCrossBar::GetCrossBarInput, ulIndex, szName, pulLen);
    }
    KvResult GetCaptureCrossBarOutput(Unit* pUnit, uint32_t ulIndex, char* szName, uint32_t* pulLen) override
    {
        return Forward(CapturerOf(pUnit, __func__), &IVideoCrossBar::GetCrossBarOutput, ulIndex, szName, pulLen);
    }
    KvResult ConnectCaptureCrossBar(Unit* pUnit, uint32_t ulInput, uint32_t ulOutput) override
    {
        return Forward(CapturerOf(pUnit, __func__), &IVideoCrossBar::ConnectCrossBar, ulInput, ulOutput);
    }
    KvResult GetCaptureCrossBarConnectedTo(Unit* pUnit, uint32_t* pulInput, uint32_t* pulOutput) override
    {
        return Forward(CapturerOf(pUnit, __func__), &IVideoCrossBar::GetCrossBarConnectedTo, pulInput, pulOutput);
    }
    KvResult SetCaptureCroppingMode(Unit* pUnit, int32_t nMode) override
    {
        return Forward(CapturerOf(pUnit, __func__), &IVideoCapCropping::SetCroppingMode, nMode);
    }
    KvResult SetCaptureRotationMode(Unit* pUnit, int32_t nMode) override
    {
        return Forward(CapturerOf(pUnit, __func__), &IVideoCapRotation::SetRotationMode, nMode);
    }
    KvResult GetCaptureCroppingMode(Unit* pUnit, int32_t* pnMode) override
    {
        return pnMode ? Forward(CapturerOf(pUnit, __func__), &IVideoCapCropping::GetCroppingMode, pnMode)
                      : kInvalidArgument;
    }
    KvResult GetCaptureRotationMode(Unit* pUnit, int32_t* pnMode) override
    {
        return pnMode ? Forward(CapturerOf(pUnit, __func__), &IVideoCapRotation::GetRotationMode, pnMode)
                      : kInvalidArgument;
    }
    KvResult GetCaptureCurrentDevice(Unit* pUnit, IVideoCapDevice** ppDevice) override
    {
        Clear(ppDevice);
        IVideoCapturer* pCapturer = CapturerOf(pUnit, __func__);
        return pCapturer ? Traced(Site(__func__), "GetCurrentCapDevice", pCapturer->GetCurrentCapDevice(ppDevice))
                         : kInvalidArgument;
    }

    KvResult VideoCameraPTZFCreate(Unit* pUnit, PTZFKind kind, const uint32_t* pulParameter) override
    {
        return Forward(pUnit, &Unit::VideoCameraPTZFCreate, kind, pulParameter);
    }
    KvResult VideoCameraPTZFDestroy(Unit* pUnit) override { return Forward(pUnit, &Unit::VideoCameraPTZFDestroy); }
    KvResult VideoCameraPTZFStart(Unit* pUnit, int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus,
                                  uint32_t ulDurationMs) override
    {
        return Steer(pUnit, __func__, &IPTZFControllor::Start, nPan, nTilt, nZoom, nFocus, ulDurationMs);
    }
    KvResult VideoCameraPTZFContinue(Unit* pUnit, int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus) override
    {
        return Steer(pUnit, __func__, &IPTZFControllor::Continue, nPan, nTilt, nZoom, nFocus);
    }
    KvResult VideoCameraPTZFStop(Unit* pUnit, int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus) override
    {
        return Steer(pUnit, __func__, &IPTZFControllor::Stop, nPan, nTilt, nZoom, nFocus);
    }
    KvResult VideoCameraPTZFSupport(Unit* pUnit, bool* pbPan, bool* pbTilt, bool* pbZoom, bool* pbFocus) override
    {
        Clear(pbPan, pbTilt, pbZoom, pbFocus);
        return Steer(pUnit, __func__, &IPTZFControllor::GetCapabilities, pbPan, pbTilt, pbZoom, pbFocus);
    }
    KvResult VideoCameraPTZFSupportPreset(Unit* pUnit, uint32_t* pulCount) override
    {
        Clear(pulCount);
        return OnController(pUnit, __func__, &IPTZFFeaturePreset::GetPresetCount, pulCount);
    }
    KvResult VideoCameraPTZFSetPreset(Unit* pUnit, uint32_t ulIndex) override
    {
        return OnController(pUnit, __func__, &IPTZFFeaturePreset::SetPreset, ulIndex);
    }
    KvResult VideoCameraPTZFGotoPreset(Unit* pUnit, uint32_t ulIndex) override
    {
        return OnController(pUnit, __func__, &IPTZFFeaturePreset::GotoPreset, ulIndex);
    }
    KvResult VideoCameraPTZFSupportIntelligentZoom(Unit* pUnit, bool* pbSupported) override
    {
        Clear(pbSupported);
        return OnController(pUnit, __func__, &IPTZFFeatureIntelligentZoom::SupportIntelligentZoom, pbSupported);
    }
    KvResult VideoCameraPTZFGetIntelligentZoom(Unit* pUnit, bool* pbEnabled) override
    {
        return OnController(pUnit, __func__, &IPTZFFeatureIntelligentZoom::GetIntelligentZoom, pbEnabled);
    }
    KvResult VideoCameraPTZFSetIntelligentZoom(Unit* pUnit, bool bEnable) override
    {
        return OnController(pUnit, __func__, &IPTZFFeatureIntelligentZoom::SetIntelligentZoom, bEnable);
    }

    KvResult BackgroundExtract_Add(Unit* pUnit) override { return Forward(pUnit, &Unit::BackgroundExtract_Add); }
    KvResult BackgroundExtract_Remove(Unit* pUnit) override { return Forward(pUnit, &Unit::BackgroundExtract_Remove); }
    KvResult BackgroundExtract_AutoCalcBackgroundStatInfo(Unit* pUnit, BackgroundStatInfo* pInfo) override
    {
        constexpr float kAnywhere = -1.0F;
        return OnExtractor(pUnit, __func__, &IVideoBackgroundExtractor::CalcBackgroundStatInfo, kAnywhere, kAnywhere,
                           pInfo);
    }
    KvResult BackgroundExtract_CalcBackgroundStatInfo(Unit* pUnit, float x, float y, BackgroundStatInfo* pInfo) override
    {
        const bool bInPicture = x >= 0.0F && x <= 1.0F && y >= 0.0F && y <= 1.0F;
        return bInPicture
                   ? OnExtractor(pUnit, __func__, &IVideoBackgroundExtractor::CalcBackgroundStatInfo, x, y, pInfo)
                   : kInvalidArgument;
    }
    KvResult BackgroundExtract_InputBackgroundStatInfo(Unit* pUnit, const BackgroundStatInfo* pInfo) override
    {
        return OnExtractor(pUnit, __func__, &IVideoBackgroundExtractor::InputBackgroundStatInfo, pInfo);
    }
    KvResult BackgroundExtract_SelectVirtulBackgroundImage(Unit* pUnit, BitmapHandle hBitmap) override
    {
        return OnExtractor(pUnit, __func__, &IVideoBackgroundExtractor::SelectVirtulBackgroundImage, hBitmap);
    }
    KvResult BackgroundExtract_EnableHardwareAcceleration(Unit* pUnit, bool bEnable) override
    {
        return OnExtractor(pUnit, __func__, &IVideoBackgroundExtractor::EnableHardwareAcceleration, bEnable);
    }

    KvResult ConnectCaptureToRenderer(Unit* pUnit, IVideoInput* hRenderer) override
    {
        return Link(pUnit, &Unit::ConnectInput, hRenderer);
    }
    KvResult ConnectCaptureToSubRenderer(Unit* pUnit, IVideoInput* hSubRenderer) override
    {
        return Link(pUnit, &Unit::ConnectInput, hSubRenderer);
    }
    KvResult ConnectCaptureToSendChannel(Unit* pUnit, VideoSendHandle hSender) override
    {
        return Link(pUnit, &Unit::ConnectInput, InputOf(hSender));
    }
    KvResult DisconnectCaptureFromRenderer(Unit* pUnit, IVideoInput* hRenderer) override
    {
        return Link(pUnit, &Unit::DisconnectInput, hRenderer);
    }
    KvResult DisconnectCaptureFromSubRenderer(Unit* pUnit, IVideoInput* hSubRenderer) override
    {
        return Link(pUnit, &Unit::DisconnectInput, hSubRenderer);
    }
    KvResult DisconnectCaptureFromSendChannel(Unit* pUnit, VideoSendHandle hSender) override
    {
        return Link(pUnit, &Unit::DisconnectInput, InputOf(hSender));
    }

private:
    // A unit is without a capturer after a RecreateCapture that failed.
    IVideoCapturer* CapturerOf(Unit* pUnit, const char* szOperation) const
    {
        if (pUnit && !pUnit->GetComponent())
            Site(szOperation).Error("NULL == GetRux()! handleCap = 0x%p.", static_cast<void*>(pUnit));
        return pUnit ? pUnit->GetComponent() : nullptr;
    }

    template <class... Call>
    [[nodiscard]] static KvResult OnController(Unit* pUnit, const char* szOperation, Call... call)
    {
        return pUnit ? OnOptional(pUnit->GetController(szOperation), call...) : kInvalidArgument;
    }

    // OnController, whatever the controller answers.
    template <class... Call>
    [[nodiscard]] static KvResult Steer(Unit* pUnit, const char* szOperation, Call... call)
    {
        const KvResult result = OnController(pUnit, szOperation, call...);
        return pUnit && pUnit->HasController() ? kOk : result;
    }

    template <class... Call>
    [[nodiscard]] static KvResult OnExtractor(Unit* pUnit, const char* szOperation, Call... call)
    {
        return pUnit ? OnOptional(pUnit->GetExtractor(szOperation), call...) : kInvalidArgument;
    }

    template <class Element, class... Call>
    [[nodiscard]] static KvResult OnOptional(Element* pElement, Call... call)
    {
        return pElement ? Forward(pElement, call...) : kFailed;
    }

    template <class... Values>
    static void Clear(Values*... outs)
    {
        (..., (outs ? void(*outs = {}) : void()));
    }
};

} // namespace vantu
