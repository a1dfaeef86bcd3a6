// What the send, receive and parse channels of every stream family have in common.
#pragma once

#include "vantu/base.h"

namespace vantu {

// Which layers a send channel has the host encrypt; any other value sends in the clear.
constexpr uint32_t kEncryptNothing = 0;
constexpr uint32_t kEncryptEveryLayer = 1;
constexpr uint32_t kEncryptBaseLayers = 2;

// The cipher methods that a packet can name. What 1 to 3 mean is up to the host.
constexpr uint8_t kEncryptionMethodNone = 0;
constexpr uint8_t kEncryptionMethodLast = 3;

// The host's cipher. A channel borrows it and calls it on its own thread, with its lock held. The first byte of a bit
// stream stays in the clear and is not passed. Send channels call the first pair of operations, receive and parse
// channels the second; any result but kOk drops the frame.
class IBitstreamEncryptionFilter
{
public:
    // Names the method (1 to 3) and the most bytes that Encrypt will write.
    virtual KvResult EncryptEstimate(uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen,
                                     uint32_t* pulEstimatedLen) = 0;

    // Must name the same method. *pulOutLen is the room on entry and the bytes written on return.
    virtual KvResult Encrypt(uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                             uint32_t* pulOutLen) = 0;

    // Gives the most bytes that Decrypt will write.
    virtual KvResult DecryptEstimate(uint8_t uMethod, const uint8_t* pData, uint32_t ulLen,
                                     uint32_t* pulEstimatedLen) = 0;

    // *pulOutLen is the room on entry and the bytes written on return.
    virtual KvResult Decrypt(uint8_t uMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                             uint32_t* pulOutLen) = 0;

protected:
    ~IBitstreamEncryptionFilter() = default;
};

// The picture that a bit stream holds.
struct BitstreamPictureInfo
{
    uint32_t ulWidth;
    uint32_t ulHeight;
    uint16_t usLayerId;
    uint8_t uSpatialId;
    bool bIDR;
    bool bBase;
    uint32_t ulLogicalWidth; // of the shared screen; camera video repeats the picture's size
    uint32_t ulLogicalHeight;
};
static_assert(sizeof(BitstreamPictureInfo) == 24);

// Sees a channel's bit streams in the clear, for recording. Borrowed; called on the channel's thread.
class IBitstreamObserver_RealTime
{
public:
    // ulRotation is in degrees. The play delay (0 from a send channel) and the picture's NTP time are 64-bit counts of
    // milliseconds in two halves; the time means nothing while bNtpValid is 0.
    virtual KvResult OnBitstream(const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation, uint32_t ulDelayMsLow,
                                 uint32_t ulDelayMsHigh, uint32_t bNtpValid, uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh,
                                 const BitstreamPictureInfo* pInfo) = 0;

protected:
    ~IBitstreamObserver_RealTime() = default;
};

// Offered by every channel through QueryInterface.
class IDumpInfo : public IKvUnknown
{
public:
    static constexpr InterfaceId<IDumpInfo> kIid{"A8F56F5B-2895-45C4-8313-0D40EC1FE7F8"};

    // Traces the state of the channel and of its parts, each line marked with the tag.
    virtual KvResult DumpToLog(const char* szTag) = 0;
};

// A recovery request is a short block of bytes, passed as a pointer to the first and a length. The host carries it
// unchanged from a receiver's OnAskForRecoverSequence to the sender's RecoverSequence.
using RecoverSequenceInfo = uint8_t;
constexpr uint8_t kVideoRecoverSequenceInfoLen = 6;
constexpr uint8_t kSharingRecoverSequenceInfoLen = 10;

// Through this the decoder of sharing data makes its channel send a recovery request.
class IRequestRecovering
{
public:
    virtual void RequestRecovering(bool bBase, uint8_t uSpatialId, uint8_t uTemporalId, uint16_t usLayerId,
                                   uint16_t usLastSuccessLayerId, bool bLastSuccessLayerIdValid,
                                   uint16_t usLastSuccessIId, bool bLastSuccessIIdValid) = 0;

protected:
    ~IRequestRecovering() = default;
};

} // namespace vantu
