#pragma once

#include "veneer/sharing/annotation_facade.h"
#include "veneer/sharing/capture_unit.h"
#include "veneer/sharing/send_units.h"
#include "veneer/sharing/view_unit.h"

namespace vantu {

class CVeneer_ASCapture : public CAnnotationFacade<ASCapture, CVeneer_ASCapture_Unit>
{
    using Unit = CVeneer_ASCapture_Unit;
    using Mirror = IASCapturer_MirrorServer;

public:
    explicit CVeneer_ASCapture(CVeneer_ASSharedData& shared) : CAnnotationFacade(shared, "CVeneer_ASCapture") {}

    KvResult CreateCapture(bool bFlag, Unit** phCapture) override
    {
        return CreateUnit("CreateCapture", phCapture, bFlag);
    }
    KvResult DestroyCapture(Unit* pUnit) override { return DestroyUnit(pUnit); }
    KvResult Share(Unit* pUnit, const ASShareInfo* pInfo) override
    {
        return Forward(pUnit, &IASCapturer::Share, pInfo);
    }
    KvResult Start(Unit* pUnit, uint32_t ulUserid, uint32_t ulFramePerSec, bool bPaused) override
    {
        return Forward(pUnit, &IASCapturer::Start, ulUserid, ulFramePerSec, bPaused);
    }
    KvResult Stop(Unit* pUnit) override { return Forward(pUnit, &IASCapturer::Stop); }
    KvResult Pause(Unit* pUnit) override { return Forward(pUnit, &IASCapturer::Pause); }
    KvResult Resume(Unit* pUnit, bool active_win_only) override
    {
        return Forward(pUnit, &IASCapturer::Resume, active_win_only);
    }
    KvResult PauseSupply(Unit* pUnit) override { return Forward(pUnit, &IASCapturer::PauseSupply); }
    KvResult ResumeSupply(Unit* pUnit) override { return Forward(pUnit, &IASCapturer::ResumeSupply); }
    KvResult SetFrameRate(Unit* pUnit, uint32_t ulFramePerSec) override
    {
        return Forward(pUnit, &IASCapturer::SetFrameRate, ulFramePerSec);
    }
    KvResult Suspend(Unit* pUnit, uint8_t bValue) override { return Forward(pUnit, &IASCapturer::Suspend, bValue); }
    KvResult SetVideoCapture(Unit* pUnit, uint8_t bSet) override
    {
        return Forward(pUnit, &IASCapturer::SetVideoCapture, bSet);
    }
    KvResult EnableFilter(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(pUnit, &IASCapturer::EnableFilter, bEnable);
    }
    KvResult EnableBorder(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(pUnit, &IASCapturer::EnableBorder, bEnable);
    }
    KvResult SetFilterObject(Unit* pUnit, uint32_t mode, uint32_t type, void* obj) override
    {
        return Forward(pUnit, &IASCapturer::SetFilterObject, mode, type, obj);
    }
    KvResult DisableAero(Unit* pUnit, uint8_t bDisable) override
    {
        return Forward(pUnit, &IASCapturerWin::DisableAero, bDisable);
    }
    KvResult SetRefreshRect(Unit* pUnit, const ASRgn* prgn) override
    {
        return Forward(pUnit, &IASCapturer_Misc::SetRefreshRect, prgn);
    }
    KvResult CaptureReserved1(Unit* pUnit, uintptr_t) override { return Reserved(pUnit); }
    KvResult CaptureReserved2(Unit* pUnit, uintptr_t) override { return Reserved(pUnit); }

    KvResult FeedASData_I420(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, const ASSize* pSize,
                             const ASRgn* prgnValid) override
    {
        return Forward(pUnit, &IASCapturer_ExternalSource::FeedASData_I420, pData, ulDataLen, pSize, prgnValid);
    }
    KvResult FeedASData_RGBA8888(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                 const ASSize* pSize, const ASRgn* prgnValid) override
    {
        return Forward(pUnit, &IASCapturer_ExternalSource::FeedASData_RGBA8888, pData, ulDataLen, lStride, pSize,
                       prgnValid);
    }
    KvResult FeedASData_RGB565(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                               const ASSize* pSize, const ASRgn* prgnValid) override
    {
        return Forward(pUnit, &IASCapturer_ExternalSource::FeedASData_RGB565, pData, ulDataLen, lStride, pSize,
                       prgnValid);
    }
    KvResult FeedASData_RGBA4444(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                 const ASSize* pSize, const ASRgn* prgnValid) override
    {
        return Forward(pUnit, &IASCapturer_ExternalSource::FeedASData_RGBA4444, pData, ulDataLen, lStride, pSize,
                       prgnValid);
    }
    KvResult FeedASData_BGRA8888(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                 const ASSize* pSize, const ASRgn* prgnValid) override
    {
        return Forward(pUnit, &IASCapturer_ExternalSource::FeedASData_BGRA8888, pData, ulDataLen, lStride, pSize,
                       prgnValid);
    }

    KvResult CreateControlPlayer(Unit* pUnit) override
    {
        return Forward(pUnit, &IASControlPlayer::CreateControlPlayer, pUnit);
    }
    KvResult DestroyControlPlayer(Unit* pUnit) override
    {
        return Forward(pUnit, &IASControlPlayer::DestroyControlPlayer);
    }
    KvResult StartControlPlayer(Unit* pUnit) override { return Forward(pUnit, &IASControlPlayer::StartControlPlayer); }
    KvResult StopControlPlayer(Unit* pUnit) override { return Forward(pUnit, &IASControlPlayer::StopControlPlayer); }
    KvResult PlaybackControlData(Unit* pUnit, const void* pData, uint32_t ulDataLen) override
    {
        return Forward(pUnit, &IASControlPlayer::PlaybackControlData, pData, ulDataLen);
    }

    KvResult Anno_NewWhiteboard(Unit* pUnit, uint32_t ulUserid, const char* szUserName, uint32_t ulUserNameLen,
                                uint32_t config) override
    {
        return Forward(pUnit, &IASAnnoter::Anno_NewWhiteboard, ulUserid, szUserName, ulUserNameLen, config, pUnit);
    }
    KvResult Anno_CloseWhiteboard(Unit* pUnit) override { return Forward(pUnit, &IASAnnoter::Anno_CloseWhiteboard); }
    KvResult Anno_SaveSnapshotToPath(Unit* pUnit, const char* szSavePath, uint32_t ulSavePathLen) override
    {
        return Forward(pUnit, &IASAnnoter::Anno_SaveSnapshotToPath, szSavePath, ulSavePathLen);
    }
    KvResult Anno_SetWBWindowFrame(Unit* pUnit, const VantuRect* pFrame) override
    {
        return Forward(pUnit, &IASAnnoter::Anno_SetWBWindowFrame, pFrame);
    }

    KvResult MirrorServerCreate(Unit* pUnit) override { return Forward(pUnit, &Mirror::MirrorServerCreate, pUnit); }
    KvResult MirrorServerDestroy(Unit* pUnit) override { return Forward(pUnit, &Mirror::MirrorServerDestroy); }
    KvResult MirrorServerStart(Unit* pUnit, uint8_t not_publish_service) override
    {
        return Forward(pUnit, &Mirror::MirrorServerStart, not_publish_service);
    }
    KvResult MirrorServerStop(Unit* pUnit) override { return Forward(pUnit, &Mirror::MirrorServerStop); }
    KvResult MirrorServerPublish(Unit* pUnit, uint8_t pub) override
    {
        return Forward(pUnit, &Mirror::MirrorServerPublish, pub);
    }
    KvResult MirrorServerShow(Unit* pUnit, uint8_t bShow) override
    {
        return Forward(pUnit, &Mirror::MirrorServerShow, bShow);
    }
    KvResult MirrorServerSetScreenRect(Unit* pUnit, const VantuRect* pRect) override
    {
        return Forward(pUnit, &Mirror::MirrorServerSetScreenRect, pRect);
    }
    KvResult MirrorServerCreateVideoWindow(Unit* pUnit, uint32_t* pIdx, const VantuRect* pRect) override
    {
        return Forward(pUnit, &Mirror::MirrorServerCreateVideoWindow, pIdx, pRect);
    }
    KvResult MirrorServerAttachVideoWindow(Unit* pUnit, uint32_t idx) override
    {
        return Forward(pUnit, &Mirror::MirrorServerAttachVideoWindow, idx);
    }
    KvResult MirrorServerDetachVideoWindow(Unit* pUnit, uint32_t idx) override
    {
        return Forward(pUnit, &Mirror::MirrorServerDetachVideoWindow, idx);
    }
    KvResult MirrorServerDestroyVideoWindow(Unit* pUnit, uint32_t idx) override
    {
        return Forward(pUnit, &Mirror::MirrorServerDestroyVideoWindow, idx);
    }
    KvResult MirrorServerMoveVideoWindow(Unit* pUnit, uint32_t idx, const VantuRect* pRect) override
    {
        return Forward(pUnit, &Mirror::MirrorServerMoveVideoWindow, idx, pRect);
    }
    KvResult MirrorServerSuppressPasswordWindow(Unit* pUnit, uint8_t suppress) override
    {
        return Forward(pUnit, &Mirror::MirrorServerSuppressPasswordWindow, suppress);
    }
    KvResult MirrorServerSetPresentID(Unit* pUnit, const char* szId) override
    {
        return Forward(pUnit, &Mirror::MirrorServerSetPresentID, szId);
    }
    KvResult MirrorServerSetServiceName(Unit* pUnit, const char* szName, uint32_t ulLen) override
    {
        return Forward(pUnit, &Mirror::MirrorServerSetServiceName, szName, ulLen);
    }

    KvResult EnableASDataCB(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(pUnit, &Unit::EnableASDataCB, IsOn(bEnable));
    }
    KvResult ConnectASSendChannel(Unit* pUnit, ASSendHandle hSender) override
    {
        return Link(pUnit, &Unit::ConnectInput, InputOf(hSender));
    }
    KvResult ConnectASView(Unit* pUnit, ASViewHandle hView) override
    {
        return Link(pUnit, &Unit::ConnectInput, InputOf(hView));
    }
    KvResult ConnectASVideoSendChannel(Unit* pUnit, ASVideoSendHandle hSender) override
    {
        return Link(pUnit, &Unit::ConnectInput, InputOf(hSender));
    }
    KvResult DisconnectASSendChannel(Unit* pUnit, ASSendHandle hSender) override
    {
        return Link(pUnit, &Unit::DisconnectInput, InputOf(hSender));
    }
    KvResult DisconnectASView(Unit* pUnit, ASViewHandle hView) override
    {
        return Link(pUnit, &Unit::DisconnectInput, InputOf(hView));
    }
    KvResult DisconnectASVideoSendChannel(Unit* pUnit, ASVideoSendHandle hSender) override
    {
        return Link(pUnit, &Unit::DisconnectInput, InputOf(hSender));
    }
};

} // namespace vantu
