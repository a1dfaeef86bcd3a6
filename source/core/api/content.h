/*
 * Declares the single object behind the engine's API, which is both the content and its helper.
 * Callers reach it through Instance and create components through its methods, which return a
 * KvResult and hand the new object back through their last argument. Methods that take an
 * allocator can use the private templates to put the shared one in place of null. The state
 * declared here is a lock and a count of Init calls; the lock guards that count and not the
 * creation of components.
 */
#pragma once

#include "core/global_share.h"
#include "core/os/lock.h"
#include "vantu/content.h"

namespace vantu {

// The API object. Its operations lie in one file for each family of components; those that need a window or a device
// are in windows/, and answer kNotImplemented in the native build.
class CContent : public GContent, public GHelper
{
public:
    // The same object for every caller. It is a static, so nobody deletes it.
    static CContent& Instance();

    // May be called again while the engine is running: each successful call adds one to the count
    // and needs its own Uninit.
    KvResult Init() override;
    // Fails when there is no Init left to undo. Only the last call tears the engine down, so
    // components should be released before it, or they are traced as leaks.
    KvResult Uninit() override;
    // Enters COM on the calling thread alone, so each thread that needs COM calls it for itself. A
    // thread that is already in another kind of apartment gets kOk and a warning in the trace.
    KvResult InitThreadContext() override;
    KvResult UninitThreadContext() override;
    // Returns this same object through its other base class, so there is nothing to release.
    GHelper* GetHelper() override;

    KvResult CreateVideoSession(IRtpTransport* pTransport, IVideoSession** ppSession) override;
    KvResult CreateVideoCapturer(IVideoCapDevice* pDevice, const VideoFormat* pFormat, float fFrameRate,
                                 IVideoFrameAllocator* pAllocator, IVideoCapturer** ppCapturer) override;
    KvResult CreateVideoCapDeviceMaker(IVideoCapDeviceMaker** ppMaker) override;
    KvResult CreateVideoRenderer(WindowHandle hWnd, IVideoRenderer** ppRenderer) override;
    KvResult CreateVideoWallRenderer(WindowHandle hWnd, const VantuRect* pArea, IVideoWallRenderer** ppWall) override;
    KvResult CreateVideoCapDevicesNotifier(IVideoCapDeviceNotificationObserver* pObserver,
                                           IKvUnknown** ppNotifier) override;
    KvResult CreateVideoTee(IKvUnknown** ppTee) override;
    // Goes straight to CVideoFrameAllocator and not through WithAllocator, because its caller asks
    // for an allocator and does not bring one.
    KvResult CreateVideoFrameAllocator(uint32_t ulAlignment, IVideoFrameAllocator** ppAllocator) override;
    KvResult CreateVideoCoordinator(IVideoFrameAllocator* pAllocator, IKvUnknown** ppCoordinator) override;
    KvResult CreateStillImageSource(const uint8_t* pImageData, const VideoFormat* pFormat, const VideoRegion* pRegion,
                                    float fFramesPerSecond, bool bSharingContent, IVideoFrameAllocator* pAllocator,
                                    IStillImageSource** ppSource) override;
    KvResult CreateHBLoginSource(IVideoFrameAllocator* pAllocator, IHBLoginSource** ppSource) override;
    KvResult CreateCastDockVideoSource(ICastDockVideoPlugin* pPlugin, ICastDockPlayTimeObserver* pObserver,
                                       IVideoFrameAllocator* pAllocator, ICastDockVideoSource** ppSource) override;
    KvResult CreatePTZFControllor(IKvUnknown* pCamera, IPTZFControllor** ppController) override;
    KvResult CreateVISCAControl(uint32_t ulComPort, IKvUnknown** ppControl) override;
    // Answers kNotImplemented for all arguments and leaves *ppControl unwritten.
    KvResult CreateKUBIControl(IVideoCapturer* pCapturer, IKUBIDeviceSink_RealTime* pSink,
                               IKvUnknown** ppControl) override;
    KvResult CreateVideoSession2(IRtpTransport* pTransport, IVideoSession2** ppSession) override;
    KvResult CreateVideoRepeater(IVideoRepeater** ppRepeater) override;
    KvResult CreateVideoReshaper(IVideoFrameAllocator* pAllocator, IVideoReshaper** ppReshaper) override;
    KvResult CreateVideoEffector(IVideoFrameAllocator* pAllocator, IVideoEffector** ppEffector) override;
    KvResult CreateVideoMixer(IVideoFrameAllocator* pAllocator, IVideoMixer** ppMixer) override;
    KvResult CreateVideoDataGrabber(IVideoDataCB_RealTime* pCallback, IKvUnknown** ppGrabber) override;
    KvResult CreateVideoBackgroundExtractor(IVideoFrameAllocator* pAllocator,
                                            IVideoBackgroundExtractor** ppExtractor) override;
    KvResult CreateVideoDeliverAdaptor(IKvUnknown** ppAdaptor) override;
    KvResult CreateVideoDirectionalCubicConverter(IVideoFrameAllocator* pAllocator, IKvUnknown** ppConverter) override;
    KvResult CreateVideoFaceBeautifier(IVideoFrameAllocator* pAllocator, IKvUnknown** ppBeautifier) override;
    KvResult CreateASSession(IRtpTransport* pTransport, IASSession** ppSession) override;
    KvResult CreateASCapturer(bool bFlag, IASCapturerObserver_RealTime* pObserver, IASCapturer** ppCapturer) override;
    KvResult CreateASView(WindowHandle hWndParent, IASViewObserver* pObserver, IASView** ppView) override;
    KvResult CreateASTee(IKvUnknown** ppTee) override;
    KvResult CreateASCoordinator(IKvUnknown** ppCoordinator) override;
    KvResult CreateASData2VideoFrameConverter(IASRegionCB_RealTime* pCallback, IVideoFrameAllocator* pAllocator,
                                              IKvUnknown** ppConverter) override;
    KvResult CreateASRepeater(IASRepeater** ppRepeater) override;
    KvResult CreateASDataGrabber(IASDataCB_RealTime* pCallback, IKvUnknown** ppGrabber) override;
    // Answers kNotImplemented for all arguments and leaves *ppRender unwritten.
    KvResult CreateASPaneClientLiteRender(IASPaneClientLiteRenderCallback* pCallback, IKvUnknown** ppRender) override;
    KvResult CreateDSSession(IRtpTransport* pTransport, IDSSession** ppSession) override;

    KvResult CalcEncodeParam(const EncodeTierConfig* pTiers, uint32_t ulTierCount, bool bAsVideo,
                             uint32_t* pulThresholds, EncodeParam* pLevels, uint32_t* pulLevelCount) override;
    KvResult GetEncodeControllerCfg(uint32_t ulConnectType, uint32_t ulAppProfile,
                                    EncodeControllerInfo* pInfo) override;
    KvResult GetMaximumSize(bool bContent, const H264Capability* pCapability, bool b239Flag, uint32_t* pulMaxWidth,
                            uint32_t* pulMaxHeight, uint32_t* pulMinWidth, uint32_t* pulMinHeight) override;

private:
    // Calls `create` with the caller's allocator or, for a null one, with the shared one.
    template <class Create>
    [[nodiscard]] KvResult WithAllocator(const char* szOperation, IVideoFrameAllocator* pAllocator, Create create)
    {
        // The caller's allocator is used as it is, and the shared service is not touched.
        if (pAllocator)
            return create(pAllocator);
        // A local, so it lasts through the call of `create` and no longer. A component that goes
        // on using the allocator must hold it by itself.
        CSharedService<CVideoFrameAllocatorWrapper> shared;
        // If the shared allocator cannot be had, `create` is not called, so the caller's output
        // pointer stays as it was.
        return shared.Rob(Site(szOperation)) ? create(shared->Object()) : kFailed;
    }

    // For the components whose only argument is their allocator.
    template <class Component, class Out>
    [[nodiscard]] KvResult CreateOnAllocator(const char* szOperation, IVideoFrameAllocator* pAllocator, Out** ppOut)
    {
        // Capturing ppOut by value is enough because the lambda runs before WithAllocator returns.
        // pChosen is the caller's allocator or the shared one, so Component::CreateInstance needs
        // no case of its own for null.
        return WithAllocator(szOperation, pAllocator, [ppOut](IVideoFrameAllocator* pChosen) {
            return Component::CreateInstance(pChosen, ppOut);
        });
    }

    // Gives trace lines the object, the class and the name of the operation. It is const so that
    // EnterCom can use it too.
    TraceSite Site(const char* szOperation) const { return {this, "CContent", szOperation}; }
    // False only when COM could not be entered at all. Both names serve the trace: szOperation is
    // the API method, szTracedCall the COM call to report.
    [[nodiscard]] bool EnterCom(const char* szOperation, const char* szTracedCall) const;

    CCriticalSection m_csApi; // Serialises Init and Uninit.
    // 0 means not initialised. It leaves 0 only when Init has entered COM, and Uninit tests for 0
    // before it subtracts, so it cannot wrap round.
    uint32_t m_ulInitCount VANTU_GUARDED_BY(m_csApi) = 0;
};

} // namespace vantu
