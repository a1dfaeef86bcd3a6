// What the sharing engine tells its host, and asks of it. A host overrides the operations that it needs; the rules of
// vantu/veneer/video_sinks.h hold here too. After the handle or SSRC come the arguments of the interface named.
#pragma once

#include "vantu/channel.h"
#include "vantu/sharing_data.h"
#include "vantu/veneer/handles.h"

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif

namespace vantu {

// Brings what happens inside the sharing engine out to a host, which derives from this class and
// handles the events it cares about. The default bodies do nothing but return kOk, so an operation
// left alone reports success, drops its input and leaves its out-parameters as the caller set
// them. The first argument tells which object is calling: a view handle, an SSRC or a capture
// handle. One host object can therefore serve many views, channels and captures, as the class
// keeps no state of its own. Overrides should be marked override: a signature that differs
// slightly would otherwise declare a new function, and the engine would go on calling the default.
class ASEngineSink
{
public:
    // A view's IASViewObserver (never called), IASControlSink and IASAnnoSink.
    virtual KvResult OnASViewObserverEvent(ASViewHandle hView, uint32_t ulEvent, uint32_t ulValue) { return kOk; }
    // The data is an untyped block that only ulDataLen bounds, so an override has to check the
    // length before it reads any structure from pData.
    virtual KvResult OnASViewControlEvent(ASViewHandle hView, const void* pData, uint32_t ulDataLen, uint32_t appdata)
    {
        return kOk;
    }
    // The same shape as OnASCaptureAnnoData, with a view in place of the capture. A host that
    // takes part in both roles can send both to one routine, as long as it keeps the two kinds of
    // handle apart.
    virtual KvResult OnASViewAnnoData(ASViewHandle hView, uint32_t ulType, const void* pData, uint32_t ulDataLen,
                                      uint32_t ulUserid)
    {
        return kOk;
    }
    virtual KvResult OnASViewAnnoMessage(ASViewHandle hView, uint32_t ulMsg, uint32_t ulValue1, uint32_t ulValue2)
    {
        return kOk;
    }

    // Carry RTP to the peer's channel of this SSRC, and RTCP to the peer's engine.
    virtual KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) { return kOk; }
    // RTCP has its own operation and does not pass through SendRtpPacket. A host that overrides
    // only the other one loses these packets without an error, because this default also returns
    // kOk. The two extra values have no counterpart in SendRtpPacket.
    virtual KvResult SendRtcpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulParam1,
                                    uint32_t ulParam2)
    {
        return kOk;
    }

    // The observers of the receive and parse channels. Carry recovery requests to the sender: four values to
    // RecoverSequenceEx, a block to RecoverSequence. Both kinds of receive channel share OnASRecvFrameNtpTime and
    // OnASRecvDecoderError.
    virtual KvResult OnASVideoRecvAskForRecoverSequence(uint32_t ulSSRC, uint8_t spatial_id, uint16_t layer_id,
                                                        uint16_t last_success_layer_id,
                                                        bool b_last_success_layer_id_valid)
    {
        // Success here says only that the call returned; no request has gone anywhere. A host that
        // wants recovery has to override this operation and carry the four values itself.
        return kOk;
    }
    // The request is one block of ulInfoLen bytes here, where the video form has separate values.
    // The block should travel whole with its length, since nothing in the signature describes its
    // layout.
    virtual KvResult OnASRecvAskForRecoverSequence(uint32_t ulSSRC, const uint8_t* pInfo, uint32_t ulInfoLen)
    {
        return kOk;
    }
    // The time is split into two 32-bit halves. Widen the high half to 64 bits before shifting it
    // by 32, as shifting a uint32_t by its full width is undefined. A high half of 1 and a low
    // half of 5 make 4294967301 ms.
    virtual KvResult OnASRecvFrameNtpTime(uint32_t ulSSRC, uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh) { return kOk; }
    // The text comes with its length and the signature promises no terminator, so copy ulLen
    // characters instead of searching for a zero.
    virtual KvResult OnASRecvDecoderError(uint32_t ulSSRC, const char* szText, uint32_t ulLen) { return kOk; }
    // This one belongs to the video receive channel alone. Unlike the two operations above, it has
    // no shared use by the other kind.
    virtual KvResult OnASVideoRecvArrivalJitter(uint32_t ulSSRC, uint32_t ulJitterMs) { return kOk; }
    // The same five arguments as the video receive form, but from a parse channel.
    // last_success_layer_id means something only while b_last_success_layer_id_valid is true, so
    // the flag has to travel with the value; a 0 sent without it would look like a real layer.
    virtual KvResult OnASVideoParseAskForRecoverSequence(uint32_t ulSSRC, uint8_t spatial_id, uint16_t layer_id,
                                                         uint16_t last_success_layer_id,
                                                         bool b_last_success_layer_id_valid)
    {
        return kOk;
    }
    // The block form again, for the parse channel that is not the video kind. Keep it apart from
    // OnASRecvAskForRecoverSequence, because the SSRC alone does not say which kind of channel
    // asked.
    virtual KvResult OnASParseAskForRecoverSequence(uint32_t ulSSRC, const uint8_t* pInfo, uint32_t ulInfoLen)
    {
        return kOk;
    }
    virtual KvResult OnASVideoParseEvent(uint32_t ulSSRC, uint32_t ulValue) { return kOk; }

    // IASSendChannelObserver_RealTime. Carry extension data (the cursor) to the receivers' ReceiveExtensionData.
    virtual KvResult OnASSendExtensionData(uint32_t ulSSRC, uint32_t ulType, const uint8_t* pData, uint32_t ulLen)
    {
        return kOk;
    }
    // It reports by SSRC like OnASRecvDecoderError, and the same care with szText and ulLen
    // applies.
    virtual KvResult OnASSendEncoderError(uint32_t ulSSRC, const char* szText, uint32_t ulLen) { return kOk; }

    // IBitstreamEncryptionFilter, for both kinds of each channel.
    virtual KvResult OnASSendEncryptEstimate(uint32_t ulSSRC, uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen,
                                             uint32_t* pulEstimatedLen)
    {
        // The default leaves both *puMethod and *pulEstimatedLen unwritten, so the caller's own
        // values stand. An override of this operation belongs together with one of
        // OnASSendEncrypt, since the two have to agree on method and size.
        return kOk;
    }
    // The signature gives no separate capacity for pOut, so the estimate has to cover the largest
    // output that this step can write. A cipher that adds a 16-byte tag to 1000 bytes of input
    // needs an estimate of at least 1016. The true length goes to *pulOutLen and may be smaller.
    virtual KvResult OnASSendEncrypt(uint32_t ulSSRC, uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen,
                                     uint8_t* pOut, uint32_t* pulOutLen)
    {
        return kOk;
    }
    // The method arrives by value here, while the sending side has a pointer to write it through.
    // A receiver picks its algorithm from uMethod and cannot change it.
    virtual KvResult OnASRecvDecryptEstimate(uint32_t ulSSRC, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                             uint32_t* pulEstimatedLen)
    {
        return kOk;
    }
    // This has to undo exactly what the peer's OnASSendEncrypt did for the same method. As one
    // operation serves both kinds of receive channel, only ulSSRC is there to find the right key.
    virtual KvResult OnASRecvDecrypt(uint32_t ulSSRC, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                     uint8_t* pOut, uint32_t* pulOutLen)
    {
        return kOk;
    }
    virtual KvResult OnASParseDecryptEstimate(uint32_t ulSSRC, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                              uint32_t* pulEstimatedLen)
    {
        return kOk;
    }
    // Parse channels decrypt through their own pair, so a host that overrides only the
    // OnASRecvDecrypt operations still has the defaults here.
    virtual KvResult OnASParseDecrypt(uint32_t ulSSRC, uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                      uint8_t* pOut, uint32_t* pulOutLen)
    {
        return kOk;
    }

    // A capture's IASCapturerObserver_RealTime.
    virtual KvResult OnASCaptureInitCapturer(ASCaptureHandle hCapture, uint32_t bSucceed) { return kOk; }
    // The names of this group that end in a number carry no more meaning than their arguments
    // show. Overrides should pass the values on as they are.
    virtual KvResult OnASCaptureSharingMsg251(ASCaptureHandle hCapture, uint32_t ulState) { return kOk; }
    virtual KvResult OnASCaptureSharingMsg253(ASCaptureHandle hCapture, uint32_t ulFlags) { return kOk; }
    virtual KvResult OnASCaptureSharingMsg254(ASCaptureHandle hCapture, uint32_t ulFlags) { return kOk; }
    virtual KvResult OnASCaptureSharingMsg256(ASCaptureHandle hCapture) { return kOk; }
    // lX and lY are signed because a monitor left of or above the primary one has negative
    // coordinates on the desktop; a monitor 1920 wide on the left side begins at -1920. Do not
    // store them in unsigned variables.
    virtual KvResult OnASCaptureDeviceInfo(ASCaptureHandle hCapture, int32_t lX, int32_t lY, uint32_t ulWidth,
                                           uint32_t ulHeight, const ASRgn* prgnMonitor)
    {
        return kOk;
    }
    virtual KvResult OnASCaptureSharingMsg259(ASCaptureHandle hCapture, uint32_t ulError, uint32_t ulCode)
    {
        return kOk;
    }
    // A flag of type uint32_t and not bool, like bSucceed above. Test it against zero and not for
    // equality with 1.
    virtual KvResult OnASCaptureSharingMsg261(ASCaptureHandle hCapture, uint32_t bPaused) { return kOk; }
    virtual KvResult OnASCaptureCapturedDataEvent(ASCaptureHandle hCapture, uint32_t ulWidth, uint32_t ulHeight)
    {
        return kOk;
    }

    // Its IASAnnoSink and IASControlPlayerSink.
    virtual KvResult OnASCaptureAnnoData(ASCaptureHandle hCapture, uint32_t ulType, const void* pData,
                                         uint32_t ulDataLen, uint32_t ulUserid)
    {
        return kOk;
    }
    virtual KvResult OnASCaptureAnnoMessage(ASCaptureHandle hCapture, uint32_t ulMsg, uint32_t ulValue1,
                                            uint32_t ulValue2)
    {
        return kOk;
    }
    // This block has no appdata value, unlike the one in OnASViewControlEvent, so the two cannot
    // share a handler without a default for it.
    virtual KvResult OnASCaptureControlPlayerEvent(ASCaptureHandle hCapture, const void* pData, uint32_t ulDataLen)
    {
        return kOk;
    }

    // Its IASCapturer_MirrorServerSink.
    virtual KvResult OnASCaptureMsMessage20(ASCaptureHandle hCapture) { return kOk; }
    // Name and address each have a length of their own. Treat them as two counted strings, and
    // copy them if they are needed after the call, since the signature promises no lifetime.
    virtual KvResult OnASCaptureServicePublished(ASCaptureHandle hCapture, const char* szName, uint32_t ulNameLen,
                                                 const char* szAddress, uint32_t ulAddressLen)
    {
        return kOk;
    }
    virtual KvResult OnASCaptureMsMessage22(ASCaptureHandle hCapture, const void* pData, uint32_t ulLen) { return kOk; }
    virtual KvResult OnASCaptureDeviceConnected(ASCaptureHandle hCapture, uint32_t type) { return kOk; }
    virtual KvResult OnASCaptureDeviceDisconnected(ASCaptureHandle hCapture, uint32_t type) { return kOk; }
    virtual KvResult OnASCaptureMsMessage25(ASCaptureHandle hCapture) { return kOk; }
    virtual KvResult OnASCaptureMsMessage26(ASCaptureHandle hCapture) { return kOk; }

    // IBitstreamObserver_RealTime, while the channel's SetBitstreamObserver is on.
    virtual KvResult OnASSendBitstream(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation,
                                       uint32_t ulDelayMsLow, uint32_t ulDelayMsHigh, uint32_t bNtpValid,
                                       uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh, const BitstreamPictureInfo* pInfo)
    {
        return kOk;
    }
    // The argument list is the same for all six bitstream operations; only the name tells which
    // channel the data comes from. ulNtpMsLow and ulNtpMsHigh count only while bNtpValid is
    // nonzero, and both they and the delay join their halves as in OnASRecvFrameNtpTime.
    virtual KvResult OnASRecvBitstream(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation,
                                       uint32_t ulDelayMsLow, uint32_t ulDelayMsHigh, uint32_t bNtpValid,
                                       uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh, const BitstreamPictureInfo* pInfo)
    {
        return kOk;
    }
    virtual KvResult OnASParseBitstream(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation,
                                        uint32_t ulDelayMsLow, uint32_t ulDelayMsHigh, uint32_t bNtpValid,
                                        uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh, const BitstreamPictureInfo* pInfo)
    {
        return kOk;
    }
    virtual KvResult OnASVideoSendBitstream(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation,
                                            uint32_t ulDelayMsLow, uint32_t ulDelayMsHigh, uint32_t bNtpValid,
                                            uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh,
                                            const BitstreamPictureInfo* pInfo)
    {
        return kOk;
    }
    virtual KvResult OnASVideoRecvBitstream(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation,
                                            uint32_t ulDelayMsLow, uint32_t ulDelayMsHigh, uint32_t bNtpValid,
                                            uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh,
                                            const BitstreamPictureInfo* pInfo)
    {
        return kOk;
    }
    virtual KvResult OnASVideoParseBitstream(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation,
                                             uint32_t ulDelayMsLow, uint32_t ulDelayMsHigh, uint32_t bNtpValid,
                                             uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh,
                                             const BitstreamPictureInfo* pInfo)
    {
        return kOk;
    }

    // IASDataCB_RealTime, while the handle's data callback is on. The PaneClientLite operations are never called.
    virtual KvResult OnASCaptureCursorData(ASCaptureHandle hCapture, uint32_t ulCursorId, const uint8_t* pImage,
                                           uint32_t ulImageLen, const ASSize* pImageSize, const VantuRect* pCursorRect,
                                           uint32_t ulTimestamp)
    {
        return kOk;
    }
    // prgnChanged goes with ulChangedRgnNum, while prgnValid has no count. Read no more than that
    // number of changed regions, and none when it is 0.
    virtual KvResult OnASCaptureASData(ASCaptureHandle hCapture, uint32_t ulId, const uint8_t* pData,
                                       uint32_t ulDataLen, const ASFormat* pFormat, const ASRgn* prgnValid,
                                       const ASRgn* prgnChanged, uint32_t ulChangedRgnNum, const ASSize* pLogicalSize,
                                       uint32_t ulTimestamp)
    {
        return kOk;
    }
    virtual KvResult OnASRecvCursorData(uint32_t ulSSRC, uint32_t ulCursorId, const uint8_t* pImage,
                                        uint32_t ulImageLen, const ASSize* pImageSize, const VantuRect* pCursorRect,
                                        uint32_t ulTimestamp)
    {
        return kOk;
    }
    virtual KvResult OnASRecvASData(uint32_t ulSSRC, uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen,
                                    const ASFormat* pFormat, const ASRgn* prgnValid, const ASRgn* prgnChanged,
                                    uint32_t ulChangedRgnNum, const ASSize* pLogicalSize, uint32_t ulTimestamp)
    {
        return kOk;
    }
    virtual KvResult OnASRecvPaneClientLiteCallback1(uint32_t ulSSRC, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                                     uintptr_t, uintptr_t)
    {
        return kOk;
    }
    virtual KvResult OnASRecvPaneClientLiteCallback2(uint32_t ulSSRC, uintptr_t, uintptr_t, uintptr_t) { return kOk; }
    virtual KvResult OnASRecvPaneClientLiteCallback3(uint32_t ulSSRC, uintptr_t) { return kOk; }
    // Parse channels report the cursor only: neither kind has a counterpart to OnASRecvASData.
    virtual KvResult OnASParseCursorData(uint32_t ulSSRC, uint32_t ulCursorId, const uint8_t* pImage,
                                         uint32_t ulImageLen, const ASSize* pImageSize, const VantuRect* pCursorRect,
                                         uint32_t ulTimestamp)
    {
        return kOk;
    }
    virtual KvResult OnASVideoRecvCursorData(uint32_t ulSSRC, uint32_t ulCursorId, const uint8_t* pImage,
                                             uint32_t ulImageLen, const ASSize* pImageSize,
                                             const VantuRect* pCursorRect, uint32_t ulTimestamp)
    {
        return kOk;
    }
    virtual KvResult OnASVideoRecvASData(uint32_t ulSSRC, uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen,
                                         const ASFormat* pFormat, const ASRgn* prgnValid, const ASRgn* prgnChanged,
                                         uint32_t ulChangedRgnNum, const ASSize* pLogicalSize, uint32_t ulTimestamp)
    {
        return kOk;
    }
    virtual KvResult OnASVideoRecvPaneClientLiteCallback1(uint32_t ulSSRC, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                                          uintptr_t, uintptr_t)
    {
        return kOk;
    }
    virtual KvResult OnASVideoRecvPaneClientLiteCallback2(uint32_t ulSSRC, uintptr_t, uintptr_t, uintptr_t)
    {
        return kOk;
    }
    virtual KvResult OnASVideoRecvPaneClientLiteCallback3(uint32_t ulSSRC, uintptr_t) { return kOk; }
    virtual KvResult OnASVideoParseCursorData(uint32_t ulSSRC, uint32_t ulCursorId, const uint8_t* pImage,
                                              uint32_t ulImageLen, const ASSize* pImageSize,
                                              const VantuRect* pCursorRect, uint32_t ulTimestamp)
    {
        return kOk;
    }

protected:
    // Protected and not virtual, so deleting through an ASEngineSink pointer does not compile. The
    // engine can call a sink but not destroy it, and the host's own type controls its lifetime.
    ~ASEngineSink() = default;
};

} // namespace vantu

#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif
