// The interface of tov.dll: H.264 encoders, decoders and parsers, the picture pre-processor and its GPU platform.
//
// The engine loads the library at run time and reaches it through the entry points at the end of this file. Objects
// are independent of each other and may run concurrently; each is called by one thread at a time. Callbacks come on
// the calling thread, from inside the call.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace vantu {

// ---------------------------------------------------------------------------------------------------------------------
// Results and callbacks

using tovResult = int32_t;

enum : tovResult
{
    Code_Ok = 0,
    Code_Failed = -1,
    Code_InvalidArgument = -2,
    Code_Unsupported = -4, // unknown kind, method, option or pair of formats
    Code_NotReady = -8,    // before Init, or before the setting that the call depends on
    Code_OutOfMemory = -16,
    Code_NoPicture = -32,     // the input was sound but held no picture (parameter sets only)
    Code_BitstreamErr = -128, // this picture is damaged
    Code_StateLost = -512,    // a reference picture is missing: decoding resumes with a key picture
};

// Whether a result of Decode or Parse means that the sender must be asked for an IDR picture.
constexpr bool tovIsStateLost(tovResult result)
{
    return result <= Code_StateLost;
}

enum tovTraceLevel : int32_t
{
    kTovTraceDebug = 1,
    kTovTraceInfo = 2,
    kTovTraceWarning = 4,
    kTovTraceError = 8,
    kTovTraceNotice = 16, // worth a warning in the host's log, though nothing went wrong
};

// Takes the library's trace text (terminated; the length excludes the terminator). Called on any thread.
class tovITraceCallBack
{
public:
    virtual ~tovITraceCallBack() = default;
    // The length counts the terminating NUL.
    virtual tovResult OnTrace(int32_t nLevel, const char* szText, uint32_t ulLength) = 0;
};

enum tovEvent : int32_t
{
    kTovEventError = 1, // the record is a tovErrorEvent
};

struct tovErrorEvent
{
    char err_stream[64]; // always terminated
    uint32_t size;       // length of the text including its terminator
};

class tovIEventCallBack
{
public:
    virtual ~tovIEventCallBack() = default;
    virtual tovResult Notify(int32_t nEvent, void* pRecord) = 0;
};

// Supplies the memory of decoded pictures. A buffer starts with one use, which a successful Decode passes to its
// caller.
class tovIBufferCallBack
{
public:
    virtual ~tovIBufferCallBack() = default;
    virtual tovResult QueryBuffer(uint8_t** ppBuffer, uint32_t ulSize) = 0;
    virtual tovResult AddRef(uint8_t* pBuffer) = 0;
    virtual tovResult Release(uint8_t* pBuffer) = 0;
};

// Given to Init and CreateGltPlatform. The record is copied; the callbacks must outlive the object.
struct tovCallBacks
{
    void* pReserved0 = nullptr;
    tovIBufferCallBack* pBuffer = nullptr; // H.264 decoders only
    tovIEventCallBack* pEvent = nullptr;
    void* pReserved3 = nullptr;
    void* pReserved4 = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------------
// Pictures

// YUV is limited-range BT.601. The 24- and 32-bit formats are named in memory order; the 16-bit ones are little-endian
// words, described from the top bit down.
enum tovFormat : uint32_t
{
    VIDEOFMT_BGR565 = 1, // R5 G6 B5, as Direct3D's R5G6B5
    VIDEOFMT_BGR555 = 2, // X1 R5 G5 B5, as Direct3D's X1R5G5B5
    VIDEOFMT_BGR24 = 4,
    VIDEOFMT_BGRA = 5,
    VIDEOFMT_RGB565 = 7, // R5 G6 B5: the same word as VIDEOFMT_BGR565
    VIDEOFMT_RGB24 = 9,
    VIDEOFMT_RGBA = 0xA,
    VIDEOFMT_RGBA4444 = 0xC,  // R4 G4 B4 A4
    VIDEOFMT_RGBPlanar = 0xD, // three full-size planes: R, G, B
    VIDEOFMT_UYVY = 0x300,
    VIDEOFMT_I420 = 0x500,
    VIDEOFMT_I444 = 0x600,
    VIDEOFMT_YUYV = 0x700,
    VIDEOFMT_NV12 = 0x800,
    VIDEOFMT_NV21 = 0x900,
    VIDEOFMT_AYUV420Planar =
        0xB00, // I420 whose plane 0 starts with an alpha plane: luma at Data[0] + Stride[0] * Height
};

// Set in the format of a decoded picture whose UsrData carries a user value.
constexpr uint32_t kTovFormatHasUserValue = 0x100000;
constexpr uint8_t kTovBitsPerSample = 8;
constexpr int kTovMaxPlanes = 3;

struct tovSize
{
    uint32_t Width = 0;
    uint32_t Height = 0;
};

struct tovRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Clockwise.
enum tovRotation : uint32_t
{
    kTovRotate0 = 0,
    kTovRotate90 = 1,
    kTovRotate180 = 2,
    kTovRotate270 = 3,
};

constexpr tovRotation tovRotationFromDegrees(int32_t nDegrees)
{
    return nDegrees == 90    ? kTovRotate90
           : nDegrees == 180 ? kTovRotate180
           : nDegrees == 270 ? kTovRotate270
                             : kTovRotate0;
}

// Pointers need no alignment. Only the pixels of Rect are touched, whatever Length says. Subsampled chroma has
// Width / 2 columns and (4:2:0) Height / 2 rows, rounded DOWN: an odd last column or row shares its neighbour's chroma.
struct tovPic
{
    uint8_t* Data[kTovMaxPlanes] = {};
    uint32_t Length[kTovMaxPlanes] = {};
    tovSize Size;
    tovRect Rect;                       // the valid region
    int32_t Stride[kTovMaxPlanes] = {}; // bytes; negative for rows that run bottom-up from Data
    uint8_t SizeInBits = kTovBitsPerSample;
    uint32_t Format = 0;     // tovFormat
    void* UsrData = nullptr; // an extension record, where the operation has one
    uint32_t UsrDataSize = 0;
};

// ---------------------------------------------------------------------------------------------------------------------
// Bit streams

// An odd kind asks for the hardware variant of the even one before it, and gets the same software codec and stream.
enum tovCodecKind : int32_t
{
    kTovCodecCamera = 0,
    kTovCodecCameraHardware = 1,
    kTovCodecScreenVideo = 2, // sharing as video
    kTovCodecScreenVideoHardware = 3,
    kTovCodecScreen = 4, // sharing data, desktop sharing, room-system content
    kTovCodecScreenHardware = 5,
};

// Values of BsExt::IFlag. The screen kinds (4, 5) tell two sorts of key picture apart, the others do not.
constexpr int8_t kTovIFlagNone = 0;
constexpr int8_t kTovIFlagVideoIdr = 1;
constexpr int8_t kTovIFlagScreenKey = 1;
constexpr int8_t kTovIFlagScreenIdr = 2;

// Describes one coded picture.
struct BsExt
{
    uint16_t PicId = 0;       // rises and wraps; one counter serves all spatial layers of an encoder
    int8_t DependencyId = 0;  // spatial layer
    int8_t t_id = 0;          // temporal layer
    int8_t synpoint_flag = 0; // 1: a key picture or the answer to a key-picture request
    int8_t base_flag = 0;     // 1: later pictures cannot do without this one
    uint16_t RefPicId = 0;    // the picture it is predicted from (sharing: "LastValidPicId"); PicId when there is none
    int8_t IFlag = kTovIFlagNone;
    uint8_t average_frame_qp = 0; // 0..51
};

// The description that goes with a decoder's input; the decoder fills in Info.IFlag.
struct DecodeBsExt
{
    BsExt Info;
    uint32_t bWholeFrame = 0;
};

// A bit stream or one NAL unit.
struct tovBs
{
    const uint8_t* Data = nullptr;
    uint32_t Size = 0;
    uint32_t UsedLen = 0;
    BsExt* Ext = nullptr; // optional for decoders
    uint32_t ExtSize = 0;
};

struct tovNalList
{
    tovBs* Units = nullptr; // without start codes
    uint32_t Num = 0;
    uint32_t UsedNum = 0;
};

enum tovLayerBsType : uint32_t
{
    kTovLayerBsBoth = 0,
    kTovLayerBsStream = 1,  // Bs: H.264 Annex B without the leading start code, so byte 0 is a NAL header
    kTovLayerBsNalList = 2, // NalBs
};

// One picture of one spatial layer.
struct LayerBs
{
    uint32_t Type = kTovLayerBsBoth;
    uint32_t Reserved0 = 0;
    tovBs Bs;
    uint32_t Reserved1 = 0;
    tovNalList NalBs;
    uint32_t Reserved2 = 0;
};

struct LayerBsArray
{
    LayerBs* Layers = nullptr;
    uint32_t Count = 0;
    uint32_t bWholeFrame = 0; // decoder input
    uint32_t Reserved = 0;
};

// ---------------------------------------------------------------------------------------------------------------------
// Encoder

constexpr int kTovMaxSpatialLayers = 5;
constexpr int kTovMaxTemporalLayers = 3;

enum tovEncoderOption : uint32_t
{
    OPTION_ENCODE_CONFIG = 1,                    // EncodeConfig
    OPTION_KEY_PICTURE_REQUEST = 2,              // tovKeyPictureRequest
    OPTION_NEW_ATTENDEE_KEY_PICTURE_REQUEST = 4, // tovNewAttendeeRequest
    OPTION_IDR_PICTURE_REQUEST = 8,              // tovIdrRequest
    OPTION_UNCHANGED_PICTURE = 0x10,             // uint32_t 0: code the next frame although nothing in it has changed
    OPTION_FRAME_RATE_CONFIG = 0x20,             // tovFrameRateConfig
};

// EncodeConfig::nConnectMode. The two room modes give plain H.264; the others add a private unit to each picture.
enum tovConnectMode : uint16_t
{
    kTovConnectRoomContent = 0,
    kTovConnectLayered = 2,
    kTovConnectLayeredRecording = 3,
    kTovConnectRoomCamera = 0x3000,
    kTovConnectDesktop = 0x4000,
};

enum tovProfile : uint8_t
{
    kTovProfileBaseline = 0,
    kTovProfileMain = 1,
    kTovProfileHigh = 2,
};

enum tovRandomAccessType : uint8_t
{
    kTovRandomAccessIdr = 0,
    kTovRandomAccessKey = 1, // sharing data: periodic key pictures carry kTovIFlagScreenKey
};

constexpr uint8_t kTovNoLevel = 0xFF;
constexpr int32_t kTovNoFixQp = -1;

struct LayerEncodeConfig
{
    uint32_t width = 0; // the valid region is scaled to this size; an odd value is padded to the next even one
    uint32_t height = 0;
    float fps = 0;           // the encoder drops frames to reach it
    uint16_t nCodecMode = 0; // 0 software; 1 and 2 ask for hardware and get software
    uint8_t profile = kTovProfileBaseline;
    uint8_t level = kTovNoLevel; // row of the H.264 level table: 0 is level 1, 1 is 1b, 15 is 5.1; beyond that none
    uint32_t Reserved[2] = {};
    int8_t temporal_num = 1;
    float* temporal_fps = nullptr; // sharing data: the rate up to and including each temporal layer
    uint32_t bitrate = 0;          // bit/s
    int32_t nFixQp = kTovNoFixQp;  // replaces rate control
    struct
    {
        uint32_t nPeriod = 0; // seconds between key pictures; 0 for none
        uint8_t nType = kTovRandomAccessIdr;
        int32_t nFixQp = kTovNoFixQp;
    } RA;
    struct
    {
        uint8_t nReferenceFrameNum = 0;
        uint32_t bSingleRefUsed = 0;
        uint32_t bLongTermRefEnabled = 0; // lets key-picture requests be answered without an IDR picture
    } Ref;
    uint32_t layer_qos_level = 0;
    uint32_t complx_level = 0;
    uint32_t nSliceBits = 0; // the largest NAL unit, in bytes; 0 for no limit
};

// Copied by Set, layers and rates included. May be set at any frame; a change of rates costs no IDR picture.
struct EncodeConfig
{
    float nInputFrameRate = 0;  // the rate at which Encode is called
    float nActualFrameRate = 0; // a hint without effect: the rate of the frames that are not repeats
    uint16_t nConnectMode = 0;
    alignas(8) int64_t nSourceLevel = 0;
    int32_t nSeqQosLevel = 0;
    int32_t nSpatialLayerNum = 0;
    LayerEncodeConfig* pLayers = nullptr; // lowest first
    uint32_t Reserved = 0;
};

struct tovFrameRateConfig
{
    float fInputRate = 0;
    float fActualRate = 0;
    float fLayerRate[kTovMaxSpatialLayers] = {};
};

// The layer's next picture needs nothing that was coded after the named one.
struct tovKeyPictureRequest
{
    uint32_t ulSpatialId = 0;
    uint32_t ulTemporalId = 0;
    uint16_t uLastSuccessId = 0;
};

// The layer's next picture lets a fresh decoder start.
struct tovNewAttendeeRequest
{
    uint32_t ulSpatialId = 0;
    uint16_t uUsedIPicId = 0;
};

struct tovIdrRequest
{
    uint32_t ulSpatialId = 0;
    uint32_t ulRepeatCount = 0;
};

// The extension of an encoder's source picture.
struct RegionList
{
    // Screen kinds (2-5): what has changed since the last frame, relative to the valid region. None: nothing has.
    const tovRect* Regions = nullptr;
    uint32_t Count = 0;
    uint32_t Rotation = kTovRotate0; // the pixels are turned before they are scaled
    uint32_t Reserved = 0;
};

using SourcePicture = tovPic;

// Every entry is of type kTovLayerBsBoth. Layered modes: entry i is spatial layer i, with Bs.UsedLen 0 when it skips
// this frame. Room modes: one entry for each picture produced. Everything belongs to the encoder and lasts until its
// next Encode or Uninit.
using EncodedOutput = LayerBsArray;

class tovIEncoder
{
public:
    virtual tovResult Init(const tovCallBacks* pCallBacks, uint32_t ulReserved) = 0;
    virtual tovResult Uninit() = 0;
    // Takes every frame, in any format that converts to I420.
    virtual tovResult Encode(const SourcePicture* pPicture, EncodedOutput* pOutput) = 0;
    virtual tovResult Set(uint32_t ulOption, const void* pValue) = 0;

protected:
    ~tovIEncoder() = default;
};

// ---------------------------------------------------------------------------------------------------------------------
// Decoder and parser

enum tovDecoderMode : uint32_t
{
    kTovModeDecode = 0,
    kTovModeParse = 2,
};

enum tovDecoderOption : uint32_t
{
    OPTION_DECODE_CONFIG = 0x40,      // Set: tovDecodeConfig
    OPTION_POST_PROCESS = 0x80,       // Set: uint32_t 0 or 1
    OPTION_OCCUR_BS_ERROR = 0x100,    // Set: uint32_t 1, part of the stream was lost
    OPTION_DECODE_INFO = 0x200,       // Get: tovDecodeInfo (both words are always written)
    OPTION_SET_MEETING_UUID = 0x4000, // Set: the terminated text itself; it labels the decoder's traces
    OPTION_QP_INFO = 0x8000, // Get: const uint8_t*, one quantiser per macroblock until the next Decode (kinds 2-5)
};

constexpr uint16_t kTovStreamLayered = 2;
constexpr uint16_t kTovStreamRoom = 0x300;
constexpr uint32_t kTovDecodeHardware = 0;
constexpr uint32_t kTovDecodeSoftware = 2;

// Hints only: the decoder learns all it needs from the stream.
struct tovDecodeConfig
{
    uint16_t uStreamType = 0;
    uint32_t ulReserved0 = 0;
    uint16_t uCameraVideo = 0;
    uint32_t ulCodecMode = 0;
    uint32_t ulReserved1 = 0;
};

struct tovDecodeInfo
{
    uint32_t ulInfo = 0;               // of the last picture: profile_idc << 8 | level_idc; 0 before the first
    uint32_t bApplyChromaUpsample = 0; // the last picture is screen content, which gains from Method_ChromaUpsample
};

// The optional extension of a decoder's output picture.
struct tovDecodedPicExt
{
    uint32_t SarWidth = 0; // sample aspect ratio; 1:1 when the stream names none
    uint32_t SarHeight = 0;
    uint32_t Reserved[3] = {};
};

// The input is one LayerBs that holds one picture, as a bit stream or a NAL list.
class tovIDecoder
{
public:
    virtual tovResult Init(const tovCallBacks* pCallBacks, uint32_t ulMode) = 0;
    virtual tovResult Uninit() = 0;
    // Fills only Size and Rect, without decoding.
    virtual tovResult Parse(const LayerBsArray* pInput, tovPic* pPicture) = 0;
    // Code_Ok: this call's picture, as packed I420 of even size at the start of a buffer from QueryBuffer.
    virtual tovResult Decode(const LayerBsArray* pInput, tovPic* pPicture) = 0;
    virtual tovResult Set(uint32_t ulOption, const void* pValue) = 0;
    virtual tovResult Get(uint32_t ulOption, void* pValue) = 0;

protected:
    ~tovIDecoder() = default;
};

// ---------------------------------------------------------------------------------------------------------------------
// Pre-processor

enum tovMethod : uint32_t
{
    Method_ColorSpaceCvt = 1,
    Method_Rotate = 2,                 // I420 or planar RGB. Set: uint32_t tovRotation
    Method_Downsample = 3,             // I420, any reduction
    Method_Upsample = 5,               // I420, any size to any size
    Method_Blending = 7,               // VIDEOFMT_AYUV420Planar with a tovBlendExt onto I420, in place
    Method_ChromaUpsample = 0xC,       // I420 to I444. Get: uint32_t tovChromaUpsampleOption
    Method_BackgroundExtraction = 0xE, // any camera format to I420. Set: tovBgOption
    Method_FaceBeautification = 0xF,   // I420, same size
    Method_DirectionalCubicCvt = 0x10, // I420 to twice its size. Get: uint32_t, non-zero when available
};

enum tovBgOption : uint32_t
{
    BgExtraction_SetVirtualBgPic = 0,     // tovPic of any size, copied. Until one is set the background turns black
    BgExtraction_SetStatisticInfo = 1,    // tovBgStatInfo. Until it is set the key colour is found in the frames
    BgExtraction_SetBgSamplePicPos = 2,   // planar RGB tovPic with a tovBgSample, whose Stat is written
    BgExtraction_SetBgSampleAutoGrab = 3, // the same, but the library chooses where to look
    BgExtraction_SetRotateAngle = 4,      // uint32_t tovRotation of the camera picture
    Opt_EnableGLT = 0xFE,                 // uint32_t 0 or 1
    Opt_SetGltPlatform = 0xFF,            // the tovGltPlatform pointer itself
};

constexpr uint32_t Method_Mask_Bits = 24;

// The first argument of the pre-processor's Set and Get.
constexpr uint32_t tovMethodOption(uint32_t ulMethod, uint32_t ulOption)
{
    return ulMethod | ulOption << Method_Mask_Bits;
}

enum tovChromaUpsampleOption : uint32_t
{
    kTovChromaUpsampleNever = 0,
    kTovChromaUpsampleOnHint = 1,
    kTovChromaUpsampleAlways = 2,
};

struct tovBlendExt
{
    uint32_t Reserved[2] = {};
    tovRect Rc; // in the canvas; the source is scaled to it, and what overhangs is clipped
};

struct tovBgStatInfo
{
    uint32_t info = 0; // how far the background's colour strays from the mean below
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t padding = 0;
};

struct tovBgSample
{
    int32_t x = 0;
    int32_t y = 0;
    tovBgStatInfo Stat;
};

struct tovVppConfig
{
    uint32_t Reserved[5] = {};
};

class tovIVpp
{
public:
    virtual ~tovIVpp() = default; // only through DestroyVppInterface
    virtual tovResult Init(const tovVppConfig* pConfig, uint32_t ulReserved) = 0;
    virtual void Uninit() = 0;
    virtual tovResult Transform(uint32_t ulMethod, const tovPic* pSource, const tovPic* pDestination) = 0;
    virtual tovResult Set(uint32_t ulMethodOption, const void* pValue) = 0;
    virtual tovResult Get(uint32_t ulMethodOption, void* pValue) = 0;
};

// Shared by any number of pre-processors, which it must outlive. It reports their failures as kTovEventError.
class tovGltPlatform;

// ---------------------------------------------------------------------------------------------------------------------
// Entry points. Take their types with decltype(&CreateEncoderInterface).

enum tovFeature : int32_t
{
    kTovFeatureTraceCallBack = 1, // the value is a tovITraceCallBack*, or null for none; one serves the whole library
};

#if !defined(TOV_BUILDING)
#define TOV_API
#elif defined(_WIN32)
#define TOV_API __declspec(dllexport)
#else
#define TOV_API __attribute__((visibility("default")))
#endif

extern "C" {
TOV_API tovResult CreateEncoderInterface(tovIEncoder** ppEncoder, int32_t nKind);
TOV_API tovResult DestroyEncoderInterface(tovIEncoder* pEncoder);
TOV_API tovResult EncoderSpecialFeature(int32_t nFeature, void* pValue, void* pReserved);

TOV_API tovResult CreateDecoderInterface(tovIDecoder** ppDecoder, int32_t nKind);
TOV_API tovResult DestroyDecoderInterface(tovIDecoder* pDecoder);
TOV_API tovResult DecoderSpecialFeature(int32_t nFeature, void* pValue, void* pReserved);

TOV_API tovResult CreateVppInterface(tovIVpp** ppVpp, int32_t nReserved);
TOV_API tovResult DestroyVppInterface(tovIVpp* pVpp);
TOV_API tovResult VppSpecialFeature(int32_t nFeature, void* pValue, void* pReserved);

TOV_API tovResult CreateGltPlatform(tovGltPlatform** ppPlatform, const tovCallBacks* pCallBacks);
TOV_API tovResult DestroyGltPlatform(tovGltPlatform* pPlatform);
}

static_assert(sizeof(BsExt) == 10 && sizeof(DecodeBsExt) == 16 && offsetof(tovErrorEvent, size) == 64);
static_assert(sizeof(tovBlendExt) == 24 && sizeof(tovBgSample) == 16 && sizeof(tovDecodedPicExt) == 20);
#if UINTPTR_MAX == UINT32_MAX
static_assert(sizeof(tovPic) == 76 && offsetof(tovPic, Format) == 64);
static_assert(sizeof(tovCallBacks) == 20 && sizeof(RegionList) == 16 && sizeof(LayerBsArray) == 16);
static_assert(sizeof(LayerBs) == 48 && offsetof(LayerBs, Bs) == 8 && offsetof(LayerBs, NalBs) == 32);
static_assert(sizeof(EncodeConfig) == 40 && sizeof(LayerEncodeConfig) == 76);
#endif

} // namespace vantu
