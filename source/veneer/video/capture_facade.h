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
        const auto device = Hold(__func__, hDevice);
        return device ? CreateUnit(__func__, phCapture, device.Get(), pFormat, fFrameRate) : kInvalidArgument;
    }
    KvResult DestroyCapture(Unit* pUnit) override { return DestroyUnit(__func__, pUnit); }
    KvResult RecreateCapture(Unit* pUnit, const VideoFormat* pFormat, float fFrameRate) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::RecreateCapture, pFormat, fFrameRate);
    }
    KvResult EnableFaceBeautification(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::EnableFaceBeautification, IsOn(bEnable));
    }
    KvResult EnableVideoDataCB(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::EnableVideoDataCB, IsOn(bEnable));
    }
    KvResult GetCaptureFrameCount(Unit* pUnit, uint32_t* pulCount) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::GetFrameCount, pulCount);
    }

    KvResult StartCapture(Unit* pUnit) override { return OnCapturer(__func__, pUnit, &IVideoCapturer::Start); }
    KvResult StopCapture(Unit* pUnit) override { return OnCapturer(__func__, pUnit, &IVideoCapturer::Stop); }
    KvResult GetCaptureOutputVideoFormat(Unit* pUnit, VideoFormat* pFormat, float* pfFramesPerSecond) override
    {
        return OnCapturer(__func__, pUnit, &IVideoCapturer::GetOutputVideoFormat, pFormat, pfFramesPerSecond);
    }
    KvResult GetCaptureCrossBarInput(Unit* pUnit, uint32_t ulIndex, char* szName, uint32_t* pulLen) override
    {
        return OnCapturer(__func__, pUnit, &IVideoCrossBar::GetCrossBarInput, ulIndex, szName, pulLen);
    }
    KvResult GetCaptureCrossBarOutput(Unit* pUnit, uint32_t ulIndex, char* szName, uint32_t* pulLen) override
    {
        return OnCapturer(__func__, pUnit, &IVideoCrossBar::GetCrossBarOutput, ulIndex, szName, pulLen);
    }
    KvResult ConnectCaptureCrossBar(Unit* pUnit, uint32_t ulInput, uint32_t ulOutput) override
    {
        return OnCapturer(__func__, pUnit, &IVideoCrossBar::ConnectCrossBar, ulInput, ulOutput);
    }
    KvResult GetCaptureCrossBarConnectedTo(Unit* pUnit, uint32_t* pulInput, uint32_t* pulOutput) override
    {
        return OnCapturer(__func__, pUnit, &IVideoCrossBar::GetCrossBarConnectedTo, pulInput, pulOutput);
    }
    KvResult SetCaptureCroppingMode(Unit* pUnit, int32_t nMode) override
    {
        return OnCapturer(__func__, pUnit, &IVideoCapCropping::SetCroppingMode, nMode);
    }
    KvResult SetCaptureRotationMode(Unit* pUnit, int32_t nMode) override
    {
        return OnCapturer(__func__, pUnit, &IVideoCapRotation::SetRotationMode, nMode);
    }
    KvResult GetCaptureCroppingMode(Unit* pUnit, int32_t* pnMode) override
    {
        return OnCapturerInto(__func__, pUnit, pnMode, &IVideoCapCropping::GetCroppingMode);
    }
    KvResult GetCaptureRotationMode(Unit* pUnit, int32_t* pnMode) override
    {
        return OnCapturerInto(__func__, pUnit, pnMode, &IVideoCapRotation::GetRotationMode);
    }
    // The device becomes one of this facade's handles.
    KvResult GetCaptureCurrentDevice(Unit* pUnit, IVideoCapDevice** ppDevice) override
    {
        const auto unit = Hold(__func__, pUnit);
        if (unit)
            Clear(ppDevice);
        IVideoCapturer* pCapturer = CapturerOf(unit, __func__);
        return pCapturer
                   ? HandOut(Traced(Site(__func__), "GetCurrentCapDevice", pCapturer->GetCurrentCapDevice(ppDevice)),
                             ppDevice)
                   : kInvalidArgument;
    }

    KvResult VideoCameraPTZFCreate(Unit* pUnit, PTZFKind kind, const uint32_t* pulParameter) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::VideoCameraPTZFCreate, kind, pulParameter);
    }
    KvResult VideoCameraPTZFDestroy(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::VideoCameraPTZFDestroy);
    }
    KvResult VideoCameraPTZFStart(Unit* pUnit, int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus,
                                  uint32_t ulDurationMs) override
    {
        return Steer(__func__, Hold(__func__, pUnit), &IPTZFControllor::Start, nPan, nTilt, nZoom, nFocus,
                     ulDurationMs);
    }
    KvResult VideoCameraPTZFContinue(Unit* pUnit, int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus) override
    {
        return Steer(__func__, Hold(__func__, pUnit), &IPTZFControllor::Continue, nPan, nTilt, nZoom, nFocus);
    }
    KvResult VideoCameraPTZFStop(Unit* pUnit, int8_t nPan, int8_t nTilt, int8_t nZoom, int8_t nFocus) override
    {
        return Steer(__func__, Hold(__func__, pUnit), &IPTZFControllor::Stop, nPan, nTilt, nZoom, nFocus);
    }
    KvResult VideoCameraPTZFSupport(Unit* pUnit, bool* pbPan, bool* pbTilt, bool* pbZoom, bool* pbFocus) override
    {
        const auto unit = Hold(__func__, pUnit);
        if (unit)
            Clear(pbPan, pbTilt, pbZoom, pbFocus);
        return Steer(__func__, unit, &IPTZFControllor::GetCapabilities, pbPan, pbTilt, pbZoom, pbFocus);
    }
    KvResult VideoCameraPTZFSupportPreset(Unit* pUnit, uint32_t* pulCount) override
    {
        const auto unit = Hold(__func__, pUnit);
        if (unit)
            Clear(pulCount);
        return OnController(__func__, unit, &IPTZFFeaturePreset::GetPresetCount, pulCount);
    }
    KvResult VideoCameraPTZFSetPreset(Unit* pUnit, uint32_t ulIndex) override
    {
        return OnController(__func__, Hold(__func__, pUnit), &IPTZFFeaturePreset::SetPreset, ulIndex);
    }
    KvResult VideoCameraPTZFGotoPreset(Unit* pUnit, uint32_t ulIndex) override
    {
        return OnController(__func__, Hold(__func__, pUnit), &IPTZFFeaturePreset::GotoPreset, ulIndex);
    }
    KvResult VideoCameraPTZFSupportIntelligentZoom(Unit* pUnit, bool* pbSupported) override
    {
        const auto unit = Hold(__func__, pUnit);
        if (unit)
            Clear(pbSupported);
        return OnController(__func__, unit, &IPTZFFeatureIntelligentZoom::SupportIntelligentZoom, pbSupported);
    }
    KvResult VideoCameraPTZFGetIntelligentZoom(Unit* pUnit, bool* pbEnabled) override
    {
        return OnController(__func__, Hold(__func__, pUnit), &IPTZFFeatureIntelligentZoom::GetIntelligentZoom,
                            pbEnabled);
    }
    KvResult VideoCameraPTZFSetIntelligentZoom(Unit* pUnit, bool bEnable) override
    {
        return OnController(__func__, Hold(__func__, pUnit), &IPTZFFeatureIntelligentZoom::SetIntelligentZoom, bEnable);
    }

    KvResult BackgroundExtract_Add(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::BackgroundExtract_Add);
    }
    KvResult BackgroundExtract_Remove(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::BackgroundExtract_Remove);
    }
    KvResult BackgroundExtract_AutoCalcBackgroundStatInfo(Unit* pUnit, BackgroundStatInfo* pInfo) override
    {
        constexpr float kAnywhere = -1.0F;
        return OnExtractor(__func__, Hold(__func__, pUnit), &IVideoBackgroundExtractor::CalcBackgroundStatInfo,
                           kAnywhere, kAnywhere, pInfo);
    }
    KvResult BackgroundExtract_CalcBackgroundStatInfo(Unit* pUnit, float x, float y, BackgroundStatInfo* pInfo) override
    {
        const auto unit = Hold(__func__, pUnit);
        const bool bInPicture = x >= 0.0F && x <= 1.0F && y >= 0.0F && y <= 1.0F;
        if (!bInPicture) {
            Site(__func__).Error("invalid argument. x = %f,y = %f.", x, y);
            return kInvalidArgument;
        }
        return OnExtractor(__func__, unit, &IVideoBackgroundExtractor::CalcBackgroundStatInfo, x, y, pInfo);
    }
    KvResult BackgroundExtract_InputBackgroundStatInfo(Unit* pUnit, const BackgroundStatInfo* pInfo) override
    {
        return OnExtractor(__func__, Hold(__func__, pUnit), &IVideoBackgroundExtractor::InputBackgroundStatInfo, pInfo);
    }
    KvResult BackgroundExtract_SelectVirtulBackgroundImage(Unit* pUnit, BitmapHandle hBitmap) override
    {
        return OnExtractor(__func__, Hold(__func__, pUnit), &IVideoBackgroundExtractor::SelectVirtulBackgroundImage,
                           hBitmap);
    }
    KvResult BackgroundExtract_EnableHardwareAcceleration(Unit* pUnit, bool bEnable) override
    {
        return OnExtractor(__func__, Hold(__func__, pUnit), &IVideoBackgroundExtractor::EnableHardwareAcceleration,
                           bEnable);
    }

    KvResult ConnectCaptureToRenderer(Unit* pUnit, IVideoInput* hRenderer) override
    {
        return Join(Hold(__func__, pUnit), &Unit::ConnectInput, HoldInput(__func__, Given(__func__, hRenderer)));
    }
    KvResult ConnectCaptureToSubRenderer(Unit* pUnit, IVideoInput* hSubRenderer) override
    {
        return Join(Hold(__func__, pUnit), &Unit::ConnectInput, HoldInput(__func__, Given(__func__, hSubRenderer)));
    }
    KvResult ConnectCaptureToSendChannel(Unit* pUnit, VideoSendHandle hSender) override
    {
        return Join(Hold(__func__, pUnit), &Unit::ConnectInput, HoldPeer(__func__, hSender));
    }
    KvResult DisconnectCaptureFromRenderer(Unit* pUnit, IVideoInput* hRenderer) override
    {
        return Part(Hold(__func__, pUnit), &Unit::DisconnectInput, hRenderer, Given(__func__, hRenderer));
    }
    KvResult DisconnectCaptureFromSubRenderer(Unit* pUnit, IVideoInput* hSubRenderer) override
    {
        return Part(Hold(__func__, pUnit), &Unit::DisconnectInput, hSubRenderer, Given(__func__, hSubRenderer));
    }
    KvResult DisconnectCaptureFromSendChannel(Unit* pUnit, VideoSendHandle hSender) override
    {
        return Part(Hold(__func__, pUnit), &Unit::DisconnectInput, HoldPeer(__func__, hSender));
    }

private:
    // A unit is without a capturer after a RecreateCapture that failed.
    IVideoCapturer* CapturerOf(const CHeldHandle<Unit>& unit, const char* szOperation) const
    {
        if (unit && !unit->GetComponent())
            Site(szOperation).Error("NULL == GetRux()! handleCap = 0x%p.", static_cast<void*>(unit.Get()));
        return unit ? unit->GetComponent() : nullptr;
    }

    template <class... Call>
    [[nodiscard]] KvResult OnCapturer(const char* szOperation, Unit* pUnit, Call... call) const
    {
        const auto unit = Hold(szOperation, pUnit);
        return CallOn(CapturerOf(unit, szOperation), call...);
    }
    // OnCapturer for a getter whose answer goes where pOut points: refused, with a trace, when that is nowhere.
    template <class Out, class Getter>
    [[nodiscard]] KvResult OnCapturerInto(const char* szOperation, Unit* pUnit, Out* pOut, Getter getter) const
    {
        if (!pOut) {
            TraceEmptyOut(Site(szOperation));
            return kInvalidArgument;
        }
        return OnCapturer(szOperation, pUnit, getter, pOut);
    }

    template <class... Call>
    [[nodiscard]] static KvResult OnController(const char* szOperation, const CHeldHandle<Unit>& unit, Call... call)
    {
        return unit ? OnOptional(unit->GetController(szOperation).Get(), call...) : kInvalidArgument;
    }

    // OnController, whatever the controller answers.
    template <class... Call>
    [[nodiscard]] static KvResult Steer(const char* szOperation, const CHeldHandle<Unit>& unit, Call... call)
    {
        const KvResult result = OnController(szOperation, unit, call...);
        return unit && unit->HasController() ? kOk : result;
    }

    template <class... Call>
    [[nodiscard]] static KvResult OnExtractor(const char* szOperation, const CHeldHandle<Unit>& unit, Call... call)
    {
        return unit ? OnOptional(unit->GetExtractor(szOperation).Get(), call...) : kInvalidArgument;
    }

    template <class Element, class... Call>
    [[nodiscard]] static KvResult OnOptional(Element* pElement, Call... call)
    {
        return pElement ? CallOn(pElement, call...) : kFailed;
    }

    template <class... Values>
    static void Clear(Values*... outs)
    {
        (..., (outs ? void(*outs = {}) : void()));
    }
};

} // namespace vantu
