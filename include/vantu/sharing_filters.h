// Elements that route or transform sharing data. GContent creates them; each also answers IASInput and IASInputGuard.
#pragma once

#include "vantu/base.h"
#include "vantu/sharing_data.h"

namespace vantu {

// Fans frames and cursors out to any number of inputs, in connection order, on the producer's thread.
class IASTeeOutput : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASTeeOutput> kIid{"BC756975-CBA5-42DA-8FA1-5ACFBE21FC69"};

    // kNothingDone when already connected, kInputOwned when another output owns it. Null is ignored.
    virtual KvResult ConnectInput(IASInput* pInput) = 0;
    // Waits for a delivery in progress. An input that is not connected is ignored.
    virtual KvResult DisconnectInput(IASInput* pInput) = 0;
    // The input at that position with a reference added; kNothingDone past the end.
    virtual KvResult GetConnectedInput(uint32_t ulIndex, IASInput** ppInput) = 0;
};

// The sharing data grabber's observer. It must outlive the grabber. It is called on the producer's thread before the
// data is passed on; the pointers are valid for the call only and the results are ignored.
class IASDataCB_RealTime
{
public:
    // The cursor as top-down BGRA pixels, and the rectangle that it covers in logical coordinates.
    virtual KvResult OnCursorDataCB(uint32_t ulCursorId, const uint8_t* pImage, uint32_t ulImageLen,
                                    const ASSize* pImageSize, const VantuRect* pCursorRect, uint32_t ulTimestamp) = 0;
    // The arguments of IASInput::ReceiveASData.
    virtual KvResult OnASDataCB(uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen, const ASFormat* pFormat,
                                const ASRgn* prgnValid, const ASRgn* prgnChanged, uint32_t ulChangedRgnNum,
                                const ASSize* pLogicalSize, uint32_t ulTimestamp) = 0;

protected:
    ~IASDataCB_RealTime() = default;
};

// Lets the owner of a sharing-to-video converter show only part of the screen, for example around the cursor.
// It must outlive the converter.
class IASRegionCB_RealTime
{
public:
    // Called on the producer's thread for each new video frame. Everything is in pixels of the valid region; the
    // cursor's position and rectangle are null without a cursor. kOk makes *pRegion the frame's valid region.
    virtual KvResult OnChooseRegion(const ASSize* pFrameSize, const ASPoint* pCursorPos, const VantuRect* pCursorRect,
                                    VantuRect* pRegion) = 0;

protected:
    ~IASRegionCB_RealTime() = default;
};

// Copies each frame and delivers it from its own thread; while none arrives, the last one is repeated without changes.
class IASRepeater : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASRepeater> kIid{"DA2F15FB-6240-46BC-85CA-435E6AE98CFB"};

    // 0, the initial rate, means no repeats. Any thread.
    virtual KvResult SetFrameRate(uint32_t ulFramePerSec) = 0;
};

// The observer of GContent::CreateASPaneClientLiteRender, which creates nothing in this engine.
class IASPaneClientLiteRenderCallback
{
public:
    virtual KvResult OnPaneCallback1(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f) = 0;
    virtual KvResult OnPaneCallback2(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d) = 0;
    virtual KvResult OnPaneCallback3(uintptr_t a) = 0;

protected:
    ~IASPaneClientLiteRenderCallback() = default;
};

} // namespace vantu
