// The level ladder that a layered sender climbs and descends, and the records that steer it.
#pragma once

#include <stdint.h>

namespace vantu {

constexpr uint32_t kMaxSpatialLayers = 5;
constexpr uint32_t kMaxOperationPoints = 4;

// GHelper::CalcEncodeParam never writes more levels than this; give it room for as many.
constexpr uint32_t kMaxEncodeLevels = 200;

// One quality tier, the input of GHelper::CalcEncodeParam. Arrays are indexed by spatial layer, smallest first.
// A bit-rate factor of 1 means 1.8 Mbit/s for 1280x720 at 30 frames per second.
struct EncodeTierConfig
{
    uint32_t ulSpatialLayerNum; // 1..kMaxSpatialLayers
    uint32_t ulWidth[kMaxSpatialLayers];
    uint32_t ulHeight[kMaxSpatialLayers];
    float fFps[kMaxSpatialLayers];
    float fBitrateFactor[kMaxSpatialLayers];
    float fMinBitrateFactor[kMaxSpatialLayers];
    float fMaxBitrateFactor[kMaxSpatialLayers];
    float fMinFps[kMaxSpatialLayers];
    float fMaxFps[kMaxSpatialLayers];
};

// One level of the ladder. A ladder is ordered by rising size and bit rate and has at most ten top sizes.
struct EncodeParam
{
    uint32_t ulSpatialLayerNum; // 1..kMaxSpatialLayers
    uint32_t ulWidth[kMaxSpatialLayers];
    uint32_t ulHeight[kMaxSpatialLayers];
    float fFps[kMaxSpatialLayers];
    uint32_t ulBitrate[kMaxSpatialLayers]; // bit/s
    uint32_t ulMinBitrate[kMaxSpatialLayers];
    uint32_t ulMaxBitrate[kMaxSpatialLayers];
    uint8_t uTemporalLayerNum[kMaxSpatialLayers];
};
static_assert(sizeof(EncodeParam) == 132);

// Values of EncodeControllerInfo::ulConnectType.
enum ConnectType : uint32_t
{
    kConnectMultiLayer = 0,       // through a server that picks layers for each receiver
    kConnectDownlinkFeedback = 1, // one receiver, whose downlink is reported too
    kConnectFecCoupled = 2,       // loss and round trip choose the temporal structure and the FEC strength
    kConnectSingleLayer = 3,
    kConnectNoTemporalLayers = 4, // one temporal layer, and never an extra recording layer
    kConnectTypeCount = 5,
};

// GHelper::GetEncodeControllerCfg fills all but ulPeerToPeerFlag and the capture size, which are the host's to set.
struct EncodeControllerInfo
{
    uint32_t ulConnectType;
    uint32_t ulPeerToPeerFlag;
    uint32_t ulSingleLayerCodingFlag;
    uint32_t ulUplinkFeedbackFlag;
    uint32_t ulDownlinkFeedbackFlag;
    uint32_t ulSupportMaxWidth;
    uint32_t ulSupportMaxHeight;
    uint32_t ulSupportMaxFps;
    uint32_t ulCaptWidth; // sharing as video follows a frame's size only when it equals this one
    uint32_t ulCaptHeight;
};

// Values of PerfCtrlInfo::ulProfile.
enum PerfProfile : uint32_t
{
    kPerfHeadroom = 0,
    kPerfKeep = 1,
    kPerfOverloaded = 2,
};

// The host's verdict on the sender's processor load.
struct PerfCtrlInfo
{
    uint32_t ulProfile;
    int32_t iHistoryFlag; // at least 1; exactly 1 remembers the size reached as one that this machine manages
    int32_t iReserved;    // at least 0
    float fReserved;      // at least 0
};

// What one group of receivers wants to see.
struct OperationPoint
{
    int32_t iWidth;
    int32_t iHeight;
    float fFrameRate;
    uint32_t ulReserved;
};

// First argument of UpdateSwitchFeedback: what the server's switch reports about the downlink.
enum SwitchFeedbackKind : uint8_t
{
    kSwitchStatistics = 0,
    kSwitchDroppedBaseFrame = 1, // as is any other value; the counts are not read
};

} // namespace vantu
