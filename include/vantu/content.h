// API set 0: the factory of every component, and the calculation of encode parameters.
#pragma once

#include "vantu/video_frame.h"

namespace vantu {

class IASCapturer;
class IASCapturerObserver_RealTime;
class IASDataCB_RealTime;
class IASPaneClientLiteRenderCallback;
class IASRegionCB_RealTime;
class IASRepeater;
class IASSession;
class IASView;
class IASViewObserver;
class ICastDockPlayTimeObserver;
class ICastDockVideoPlugin;
class ICastDockVideoSource;
class IDSSession;
class IHBLoginSource;
class IKUBIDeviceSink_RealTime;
class IPTZFControllor;
class IRtpTransport;
class IStillImageSource;
class IVideoBackgroundExtractor;
class IVideoCapDevice;
class IVideoCapDeviceMaker;
class IVideoCapDeviceNotificationObserver;
class IVideoCapturer;
class IVideoDataCB_RealTime;
class IVideoEffector;
class IVideoMixer;
class IVideoRenderer;
class IVideoRepeater;
class IVideoReshaper;
class IVideoSession;
class IVideoSession2;
class IVideoWallRenderer;
struct EncodeControllerInfo;
struct EncodeParam;
struct EncodeTierConfig;
struct H264Capability;

// Pure calculations, for any thread.
class GHelper
{
public:
    // Builds the ladder of levels that a sender climbs, from the host's tiers, ordered from the least. pLevels needs
    // room for kMaxEncodeLevels and pulThresholds for one value per tier: the level that the tier reaches, for
    // UpdateLevelThresold. bAsVideo is for sharing as video. kFailed for a tier without layers, size or frame rate.
    virtual KvResult CalcEncodeParam(const EncodeTierConfig* pTiers, uint32_t ulTierCount, bool bAsVideo,
                                     uint32_t* pulThresholds, EncodeParam* pLevels, uint32_t* pulLevelCount) = 0;
    // Fills in the rate controller's settings for a ConnectType (vantu/encode_param.h); kFailed for another.
    // ulAppProfile is only traced.
    virtual KvResult GetEncodeControllerCfg(uint32_t ulConnectType, uint32_t ulAppProfile,
                                            EncodeControllerInfo* pInfo) = 0;
    // The largest and smallest picture that a room system's capability allows, for content or for the camera.
    virtual KvResult GetMaximumSize(bool bContent, const H264Capability* pCapability, bool b239Flag,
                                    uint32_t* pulMaxWidth, uint32_t* pulMaxHeight, uint32_t* pulMinWidth,
                                    uint32_t* pulMinHeight) = 0;
};

// Every Create operation may be called on any thread between Init and Uninit, and hands one reference out through its
// last argument. A null allocator stands for the engine's shared pool of frames.
class GContent
{
public:
    // Counted: each successful Init needs one Uninit. The first puts the calling thread into COM's multithreaded
    // apartment; the last releases the shared services and traces whatever leaked.
    virtual KvResult Init() = 0;
    virtual KvResult Uninit() = 0;
    // For every further thread that will use capture devices.
    virtual KvResult InitThreadContext() = 0;
    virtual KvResult UninitThreadContext() = 0;
    virtual GHelper* GetHelper() = 0;

    virtual KvResult CreateVideoSession(IRtpTransport* pTransport, IVideoSession** ppSession) = 0;
    // A null format leaves the choice to the device.
    virtual KvResult CreateVideoCapturer(IVideoCapDevice* pDevice, const VideoFormat* pFormat, float fFrameRate,
                                         IVideoFrameAllocator* pAllocator, IVideoCapturer** ppCapturer) = 0;
    virtual KvResult CreateVideoCapDeviceMaker(IVideoCapDeviceMaker** ppMaker) = 0;
    // On the window's thread (vantu/video_renderer.h).
    virtual KvResult CreateVideoRenderer(WindowHandle hWnd, IVideoRenderer** ppRenderer) = 0;
    // The wall's area is in the window's client coordinates, as for IVideoWallRenderer::MoveRenderer.
    virtual KvResult CreateVideoWallRenderer(WindowHandle hWnd, const VantuRect* pArea,
                                             IVideoWallRenderer** ppWall) = 0;
    // The observer is called from the creating thread's message loop until the notifier is released.
    virtual KvResult CreateVideoCapDevicesNotifier(IVideoCapDeviceNotificationObserver* pObserver,
                                                   IKvUnknown** ppNotifier) = 0;
    // Answers IVideoInput and IVideoTeeOutput (vantu/video_filters.h).
    virtual KvResult CreateVideoTee(IKvUnknown** ppTee) = 0;
    // Buffers start at a multiple of ulAlignment bytes; 0 and 1 align nothing.
    virtual KvResult CreateVideoFrameAllocator(uint32_t ulAlignment, IVideoFrameAllocator** ppAllocator) = 0;
    // A filter that crops, and if need be scales, I420 and YV12 frames to what its consumer's IVideoInputQuery accepts.
    virtual KvResult CreateVideoCoordinator(IVideoFrameAllocator* pAllocator, IKvUnknown** ppCoordinator) = 0;
    // Copies the image. A null region means all of it; the rate runs from 0 to 30.
    virtual KvResult CreateStillImageSource(const uint8_t* pImageData, const VideoFormat* pFormat,
                                            const VideoRegion* pRegion, float fFramesPerSecond, bool bSharingContent,
                                            IVideoFrameAllocator* pAllocator, IStillImageSource** ppSource) = 0;
    virtual KvResult CreateHBLoginSource(IVideoFrameAllocator* pAllocator, IHBLoginSource** ppSource) = 0;
    virtual KvResult CreateCastDockVideoSource(ICastDockVideoPlugin* pPlugin, ICastDockPlayTimeObserver* pObserver,
                                               IVideoFrameAllocator* pAllocator, ICastDockVideoSource** ppSource) = 0;
    // pCamera is a capturer or a VISCA control.
    virtual KvResult CreatePTZFControllor(IKvUnknown* pCamera, IPTZFControllor** ppController) = 0;
    // A camera on serial port COMn, n = ulComPort. Answers IVideoCameraPTZF and IPTZFFeaturePreset.
    virtual KvResult CreateVISCAControl(uint32_t ulComPort, IKvUnknown** ppControl) = 0;
    // Always kNotImplemented.
    virtual KvResult CreateKUBIControl(IVideoCapturer* pCapturer, IKUBIDeviceSink_RealTime* pSink,
                                       IKvUnknown** ppControl) = 0;
    virtual KvResult CreateVideoSession2(IRtpTransport* pTransport, IVideoSession2** ppSession) = 0;
    virtual KvResult CreateVideoRepeater(IVideoRepeater** ppRepeater) = 0;
    virtual KvResult CreateVideoReshaper(IVideoFrameAllocator* pAllocator, IVideoReshaper** ppReshaper) = 0;
    virtual KvResult CreateVideoEffector(IVideoFrameAllocator* pAllocator, IVideoEffector** ppEffector) = 0;
    virtual KvResult CreateVideoMixer(IVideoFrameAllocator* pAllocator, IVideoMixer** ppMixer) = 0;
    // The filters below answer the interfaces named in vantu/video_filters.h. This one shows every frame to the
    // callback and passes it on unchanged.
    virtual KvResult CreateVideoDataGrabber(IVideoDataCB_RealTime* pCallback, IKvUnknown** ppGrabber) = 0;
    virtual KvResult CreateVideoBackgroundExtractor(IVideoFrameAllocator* pAllocator,
                                                    IVideoBackgroundExtractor** ppExtractor) = 0;
    // Hands each frame on from its own thread as soon as the consumer is free, stamped with the time of delivery.
    virtual KvResult CreateVideoDeliverAdaptor(IKvUnknown** ppAdaptor) = 0;
    // Doubles the size of small I420 frames marked kFrameCubicUpscale.
    virtual KvResult CreateVideoDirectionalCubicConverter(IVideoFrameAllocator* pAllocator,
                                                          IKvUnknown** ppConverter) = 0;
    // Smooths skin in camera frames, which leave as I420.
    virtual KvResult CreateVideoFaceBeautifier(IVideoFrameAllocator* pAllocator, IKvUnknown** ppBeautifier) = 0;

    virtual KvResult CreateASSession(IRtpTransport* pTransport, IASSession** ppSession) = 0;
    // bFlag is handed on to the capture library.
    virtual KvResult CreateASCapturer(bool bFlag, IASCapturerObserver_RealTime* pObserver,
                                      IASCapturer** ppCapturer) = 0;
    virtual KvResult CreateASView(WindowHandle hWndParent, IASViewObserver* pObserver, IASView** ppView) = 0;
    // The sharing elements answer the interfaces named in vantu/sharing_filters.h. The tee answers IASTeeOutput.
    virtual KvResult CreateASTee(IKvUnknown** ppTee) = 0;
    // Crops, and if need be scales, I420 sharing frames to what its consumer's IASInputQuery accepts.
    virtual KvResult CreateASCoordinator(IKvUnknown** ppCoordinator) = 0;
    // Takes sharing data and cursors, and delivers them as one video frame (IVideoOutput) whenever either changes: I420
    // stays I420, the 32-bit types become BGR24. The callback may be null.
    virtual KvResult CreateASData2VideoFrameConverter(IASRegionCB_RealTime* pCallback, IVideoFrameAllocator* pAllocator,
                                                      IKvUnknown** ppConverter) = 0;
    virtual KvResult CreateASRepeater(IASRepeater** ppRepeater) = 0;
    // Shows every frame and cursor to the callback and passes them on unchanged.
    virtual KvResult CreateASDataGrabber(IASDataCB_RealTime* pCallback, IKvUnknown** ppGrabber) = 0;
    // Always kNotImplemented.
    virtual KvResult CreateASPaneClientLiteRender(IASPaneClientLiteRenderCallback* pCallback,
                                                  IKvUnknown** ppRender) = 0;
    virtual KvResult CreateDSSession(IRtpTransport* pTransport, IDSSession** ppSession) = 0;

protected:
    // The object is the library's own: a host never deletes it.
    virtual ~GContent() = default;
};

} // namespace vantu
