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
    KvResult DestroyCapture(Unit* pUnit) override { return DestroyUnit(__func__, pUnit); }
    KvResult Share(Unit* pUnit, const ASShareInfo* pInfo) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer::Share, pInfo);
    }
    KvResult Start(Unit* pUnit, uint32_t ulUserid, uint32_t ulFramePerSec, bool bPaused) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer::Start, ulUserid, ulFramePerSec, bPaused);
    }
    KvResult Stop(Unit* pUnit) override { return Forward(Hold(__func__, pUnit), &IASCapturer::Stop); }
    KvResult Pause(Unit* pUnit) override { return Forward(Hold(__func__, pUnit), &IASCapturer::Pause); }
    KvResult Resume(Unit* pUnit, bool active_win_only) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer::Resume, active_win_only);
    }
    KvResult PauseSupply(Unit* pUnit) override { return Forward(Hold(__func__, pUnit), &IASCapturer::PauseSupply); }
    KvResult ResumeSupply(Unit* pUnit) override { return Forward(Hold(__func__, pUnit), &IASCapturer::ResumeSupply); }
    KvResult SetFrameRate(Unit* pUnit, uint32_t ulFramePerSec) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer::SetFrameRate, ulFramePerSec);
    }
    KvResult Suspend(Unit* pUnit, uint8_t bValue) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer::Suspend, bValue);
    }
    KvResult SetVideoCapture(Unit* pUnit, uint8_t bSet) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer::SetVideoCapture, bSet);
    }
    KvResult EnableFilter(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer::EnableFilter, bEnable);
    }
    KvResult EnableBorder(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer::EnableBorder, bEnable);
    }
    KvResult SetFilterObject(Unit* pUnit, uint32_t mode, uint32_t type, void* obj) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer::SetFilterObject, mode, type, obj);
    }
    KvResult DisableAero(Unit* pUnit, uint8_t bDisable) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturerWin::DisableAero, bDisable);
    }
    KvResult SetRefreshRect(Unit* pUnit, const ASRgn* prgn) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer_Misc::SetRefreshRect, prgn);
    }
    KvResult CaptureReserved1(Unit* pUnit, uintptr_t) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult CaptureReserved2(Unit* pUnit, uintptr_t) override { return Reserved(Hold(__func__, pUnit)); }

    KvResult FeedASData_I420(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, const ASSize* pSize,
                             const ASRgn* prgnValid) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer_ExternalSource::FeedASData_I420, pData, ulDataLen, pSize,
                       prgnValid);
    }
    KvResult FeedASData_RGBA8888(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                 const ASSize* pSize, const ASRgn* prgnValid) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer_ExternalSource::FeedASData_RGBA8888, pData, ulDataLen,
                       lStride, pSize, prgnValid);
    }
    KvResult FeedASData_RGB565(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                               const ASSize* pSize, const ASRgn* prgnValid) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer_ExternalSource::FeedASData_RGB565, pData, ulDataLen, lStride,
                       pSize, prgnValid);
    }
    KvResult FeedASData_RGBA4444(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                 const ASSize* pSize, const ASRgn* prgnValid) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer_ExternalSource::FeedASData_RGBA4444, pData, ulDataLen,
                       lStride, pSize, prgnValid);
    }
    KvResult FeedASData_BGRA8888(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                 const ASSize* pSize, const ASRgn* prgnValid) override
    {
        return Forward(Hold(__func__, pUnit), &IASCapturer_ExternalSource::FeedASData_BGRA8888, pData, ulDataLen,
                       lStride, pSize, prgnValid);
    }

    KvResult CreateControlPlayer(Unit* pUnit) override
    {
        const auto unit = Hold(__func__, pUnit);
        return Forward(unit, &IASControlPlayer::CreateControlPlayer, unit.Get());
    }
    KvResult DestroyControlPlayer(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &IASControlPlayer::DestroyControlPlayer);
    }
    KvResult StartControlPlayer(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &IASControlPlayer::StartControlPlayer);
    }
    KvResult StopControlPlayer(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &IASControlPlayer::StopControlPlayer);
    }
    KvResult PlaybackControlData(Unit* pUnit, const void* pData, uint32_t ulDataLen) override
    {
        return Forward(Hold(__func__, pUnit), &IASControlPlayer::PlaybackControlData, pData, ulDataLen);
    }

    KvResult Anno_NewWhiteboard(Unit* pUnit, uint32_t ulUserid, const char* szUserName, uint32_t ulUserNameLen,
                                uint32_t config) override
    {
        const auto unit = Hold(__func__, pUnit);
        return Forward(unit, &IASAnnoter::Anno_NewWhiteboard, ulUserid, szUserName, ulUserNameLen, config, unit.Get());
    }
    KvResult Anno_CloseWhiteboard(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &IASAnnoter::Anno_CloseWhiteboard);
    }
    KvResult Anno_SaveSnapshotToPath(Unit* pUnit, const char* szSavePath, uint32_t ulSavePathLen) override
    {
        return Forward(Hold(__func__, pUnit), &IASAnnoter::Anno_SaveSnapshotToPath, szSavePath, ulSavePathLen);
    }
    KvResult Anno_SetWBWindowFrame(Unit* pUnit, const VantuRect* pFrame) override
    {
        return Forward(Hold(__func__, pUnit), &IASAnnoter::Anno_SetWBWindowFrame, pFrame);
    }

    KvResult MirrorServerCreate(Unit* pUnit) override
    {
        const auto unit = Hold(__func__, pUnit);
        return Forward(unit, &Mirror::MirrorServerCreate, unit.Get());
    }
    KvResult MirrorServerDestroy(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerDestroy);
    }
    KvResult MirrorServerStart(Unit* pUnit, uint8_t not_publish_service) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerStart, not_publish_service);
    }
    KvResult MirrorServerStop(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerStop);
    }
    KvResult MirrorServerPublish(Unit* pUnit, uint8_t pub) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerPublish, pub);
    }
    KvResult MirrorServerShow(Unit* pUnit, uint8_t bShow) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerShow, bShow);
    }
    KvResult MirrorServerSetScreenRect(Unit* pUnit, const VantuRect* pRect) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerSetScreenRect, pRect);
    }
    KvResult MirrorServerCreateVideoWindow(Unit* pUnit, uint32_t* pIdx, const VantuRect* pRect) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerCreateVideoWindow, pIdx, pRect);
    }
    KvResult MirrorServerAttachVideoWindow(Unit* pUnit, uint32_t idx) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerAttachVideoWindow, idx);
    }
    KvResult MirrorServerDetachVideoWindow(Unit* pUnit, uint32_t idx) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerDetachVideoWindow, idx);
    }
    KvResult MirrorServerDestroyVideoWindow(Unit* pUnit, uint32_t idx) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerDestroyVideoWindow, idx);
    }
    KvResult MirrorServerMoveVideoWindow(Unit* pUnit, uint32_t idx, const VantuRect* pRect) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerMoveVideoWindow, idx, pRect);
    }
    KvResult MirrorServerSuppressPasswordWindow(Unit* pUnit, uint8_t suppress) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerSuppressPasswordWindow, suppress);
    }
    KvResult MirrorServerSetPresentID(Unit* pUnit, const char* szId) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerSetPresentID, szId);
    }
    KvResult MirrorServerSetServiceName(Unit* pUnit, const char* szName, uint32_t ulLen) override
    {
        return Forward(Hold(__func__, pUnit), &Mirror::MirrorServerSetServiceName, szName, ulLen);
    }

    KvResult EnableASDataCB(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::EnableASDataCB, IsOn(bEnable));
    }
    KvResult ConnectASSendChannel(Unit* pUnit, ASSendHandle hSender) override
    {
        return Feed(Hold(__func__, pUnit), HoldPeer(__func__, hSender));
    }
    KvResult ConnectASView(Unit* pUnit, ASViewHandle hView) override
    {
        return Join(Hold(__func__, pUnit), &Unit::ConnectInput, HoldPeer(__func__, hView));
    }
    KvResult ConnectASVideoSendChannel(Unit* pUnit, ASVideoSendHandle hSender) override
    {
        return Feed(Hold(__func__, pUnit), HoldPeer(__func__, hSender));
    }
    KvResult DisconnectASSendChannel(Unit* pUnit, ASSendHandle hSender) override
    {
        return Unfeed(Hold(__func__, pUnit), HoldPeer(__func__, hSender), true);
    }
    KvResult DisconnectASView(Unit* pUnit, ASViewHandle hView) override
    {
        return Part(Hold(__func__, pUnit), &Unit::DisconnectInput, HoldPeer(__func__, hView), true);
    }
    KvResult DisconnectASVideoSendChannel(Unit* pUnit, ASVideoSendHandle hSender) override
    {
        return Unfeed(Hold(__func__, pUnit), HoldPeer(__func__, hSender), true);
    }
};

} // namespace vantu
