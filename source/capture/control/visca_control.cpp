#include "capture/control/visca_control.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vantu {
namespace {

constexpr uint8_t kAllCameras = 0x88;
constexpr uint8_t kFirstCamera = 0x81;
constexpr uint8_t kEnd = 0xFF;

constexpr uint8_t kCommand = 0x01;
constexpr uint8_t kInquiry = 0x09;
constexpr uint8_t kCameraCategory = 0x04;
constexpr uint8_t kPanTiltCategory = 0x06;

constexpr uint8_t kDrive = 0x01;
constexpr uint8_t kPanSpeed = 0x0C;
constexpr uint8_t kTiltSpeed = 0x0A;
constexpr uint8_t kLeftOrUp = 0x01;
constexpr uint8_t kRightOrDown = 0x02;
constexpr uint8_t kStill = 0x03;

constexpr uint8_t kZoom = 0x07;
constexpr uint8_t kFocus = 0x08;
constexpr uint8_t kLensActions[] = {0x02, 0x03, 0x00}; // by LensCode
constexpr uint8_t kFocusMode = 0x38;
constexpr uint8_t kAutoFocusOn = 0x02;
constexpr uint8_t kAutoFocusOff = 0x03;
constexpr uint8_t kMemory = 0x3F;
constexpr uint8_t kMemorySet = 0x01;
constexpr uint8_t kMemoryRecall = 0x02;
constexpr uint32_t kMemoryCount = 6;

constexpr uint8_t kAddressSet[] = {kAllCameras, 0x30, 0x01, kEnd};
constexpr uint8_t kInterfaceClear[] = {kAllCameras, kCommand, 0x00, 0x01, kEnd};
constexpr uint8_t kDeviceTypeInquiry[] = {kFirstCamera, kInquiry, 0x00, 0x02, kEnd};
constexpr uint8_t kFocusModeInquiry[] = {kFirstCamera, kInquiry, kCameraCategory, kFocusMode, kEnd};
constexpr uint8_t kMemoryInquiry[] = {kFirstCamera, kInquiry, kCameraCategory, kMemory, kEnd};

// Acknowledgements and completions; an error reply is one byte longer.
constexpr size_t kShortReplyLength = 3;
constexpr size_t kAnswerOffset = 2;

constexpr char kShortWrite[] = "ulPackectLen != ulSend";

template <class Code>
Code BySign(int32_t lValue, Code negative, Code zero, Code positive)
{
    return lValue == 0 ? zero : lValue < 0 ? negative : positive;
}

} // namespace

bool CVISCAControl::Init(std::unique_ptr<ISerialLine> pLine, uint32_t ulPort)
{
    const CallSite site = Site("Init");
    site.Info("ulPort = %u", ulPort);
    m_sp = std::move(pLine);
    if (!site.Check(m_sp->Create(ulPort), "m_sp.Create failed!") || !site.Check(SetAddress(), "SetAddress failed!") ||
        !site.Check(Clear(), "Clear failed!"))
        return false;
    DeviceTypeInq();
    FocusModeInq();
    MemoryInq();
    return true;
}

// The camera has speeds, but no positions.
KvResult CVISCAControl::CheckProperty(const char* szOperation, uint32_t ulProperty) const
{
    if (ulProperty >= kPTZFPan && ulProperty <= kPTZFFocusRelative)
        return ToResult(ulProperty >= kPTZFPanRelative);
    Site(szOperation).Error("invalid Property.  Property=%d.", ulProperty);
    return kInvalidArgument;
}

KvResult CVISCAControl::VideoCameraPTZFGet(uint32_t ulProperty, int32_t* plValue)
{
    const KvResult result = CheckProperty("VideoCameraPTZFGet", ulProperty);
    if (Succeeded(result))
        StoreIfWanted(1, plValue);
    return result;
}

KvResult CVISCAControl::VideoCameraPTZFGetRange(uint32_t ulProperty, int32_t* plMin, int32_t* plMax, int32_t* plStep,
                                                int32_t* plDefault)
{
    if (const KvResult result = CheckProperty("VideoCameraPTZFGetRange", ulProperty); Failed(result))
        return result;
    for (int32_t* plValue : {plMin, plMax, plStep, plDefault})
        StoreIfWanted(1, plValue);
    return kOk;
}

KvResult CVISCAControl::VideoCameraPTZFSet(uint32_t ulProperty, int32_t lValue)
{
    const CallSite site = Site("VideoCameraPTZFSet");
    const auto turn = [&](PanTiltCode negative, PanTiltCode positive) {
        return site.Check(PanTilt(BySign(lValue, negative, kStopTurning, positive)), "PanTilt failed!");
    };
    switch (ulProperty) {
    case kPTZFPanRelative: return ToResult(turn(kLeft, kRight));
    case kPTZFTiltRelative: return ToResult(turn(kDown, kUp));
    case kPTZFZoomRelative:
        return ToResult(
            site.Check(MoveLens("Zoom", kZoom, BySign(lValue, kWideOrNear, kStopLens, kTeleOrFar)), "Zoom failed!"));
    case kPTZFFocusRelative:
        return ToResult(
            site.Check(MoveLens("Focus", kFocus, BySign(lValue, kTeleOrFar, kStopLens, kWideOrNear)), "Focus failed!"));
    // The analyzer does not see the site's base initialised by its constructor.
    default: return CheckProperty(site.szOperation, ulProperty); // NOLINT(clang-analyzer-core.CallAndMessage)
    }
}

KvResult CVISCAControl::GetPresetCount(uint32_t* pulCount)
{
    return StoreResult(Site("GetPresetCount"), kMemoryCount, pulCount);
}

KvResult CVISCAControl::SetPreset(uint32_t ulIndex)
{
    const CallSite site = Site("SetPreset");
    site.Info("%u", ulIndex);
    const bool bSet = ulIndex < kMemoryCount &&
                      Site("DoSetPreset").Check(UseMemory("MemorySet", kMemorySet, ulIndex), "MemorySet failed!");
    return ToResult(site.Check(bSet, "DoSetPreset failed!"));
}

KvResult CVISCAControl::GotoPreset(uint32_t ulIndex)
{
    const CallSite site = Site("GotoPreset");
    site.Info("%u", ulIndex);
    const bool bRecalled =
        ulIndex < kMemoryCount &&
        Site("DoGotoPreset").Check(UseMemory("MemoryRecall", kMemoryRecall, ulIndex), "MemoryRecall failed!");
    return ToResult(site.Check(bRecalled, "DoGotoPreset failed!"));
}

bool CVISCAControl::SetAddress()
{
    const std::optional<Package> reply = Ask("SetAddress", kAddressSet, "sizeof(AddressSet) != ulSend");
    return reply &&
           Site("SetAddress").Check(reply->length == sizeof(kAddressSet), "sizeof(AddressSet) != ulPackectLen");
}

// A chain passes the request round and back; a single camera may just complete it.
bool CVISCAControl::Clear()
{
    const CallSite site = Site("Clear");
    const std::optional<Package> reply = Ask("Clear", kInterfaceClear, "sizeof(IF_Clear) != ulSend");
    if (!reply)
        return false;
    if (reply->length != sizeof(kInterfaceClear))
        return site.Check(reply->length == kShortReplyLength, "sizeof(Completion) != ulPackectLen");
    return site.Check(std::ranges::equal(Bytes(reply->bytes).first(reply->length), kInterfaceClear),
                      "receive incorrect IF_Clear!");
}

void CVISCAControl::DeviceTypeInq()
{
    if (const std::optional<Package> reply = Ask("DeviceTypeInq", kDeviceTypeInquiry, kShortWrite)) {
        const uint8_t* p = &reply->bytes[kAnswerOffset];
        Site("DeviceTypeInq")
            .Info("VenderID=%02hx%02hx ModelID=%02hx%02hx ROM revision=%02hx%02hx Maximum socket=%u", uint16_t{p[0]},
                  uint16_t{p[1]}, uint16_t{p[2]}, uint16_t{p[3]}, uint16_t{p[4]}, uint16_t{p[5]}, p[6]);
    }
}

void CVISCAControl::FocusModeInq()
{
    const std::optional<Package> reply = Ask("FocusModeInq", kFocusModeInquiry, kShortWrite);
    if (!reply)
        return;
    const CallSite site = Site("FocusModeInq");
    switch (reply->bytes[kAnswerOffset]) {
    case kAutoFocusOn: site.Info("Auto Focus On."); break;
    case kAutoFocusOff: site.Info("Auto Focus Off."); break;
    default: site.Info("Auto Focus unknown!"); break;
    }
}

void CVISCAControl::MemoryInq()
{
    if (const std::optional<Package> reply = Ask("MemoryInq", kMemoryInquiry, kShortWrite))
        Site("MemoryInq").Info("Last Access Memory No %u.", reply->bytes[kAnswerOffset]);
}

// One command carries both axes, so moving one stops the other.
bool CVISCAControl::PanTilt(PanTiltCode code)
{
    const CallSite site = Site("PanTilt");
    site.Info("ori = %u", code);
    const uint8_t ucPan = code == kLeft ? kLeftOrUp : code == kRight ? kRightOrDown : kStill;
    const uint8_t ucTilt = code == kUp ? kLeftOrUp : code == kDown ? kRightOrDown : kStill;
    const uint8_t command[] = {kFirstCamera, kCommand, kPanTiltCategory, kDrive, kPanSpeed,
                               kTiltSpeed,   ucPan,    ucTilt,           kEnd};
    return site.Check(CommandSend(command), "CommandSend failed!");
}

bool CVISCAControl::MoveLens(const char* szOperation, uint8_t ucCommand, LensCode code)
{
    const CallSite site = Site(szOperation);
    site.Info("ori = %u", code);
    const uint8_t command[] = {kFirstCamera, kCommand, kCameraCategory, ucCommand, kLensActions[code], kEnd};
    return site.Check(CommandSend(command), "CommandSend failed!");
}

bool CVISCAControl::UseMemory(const char* szOperation, uint8_t ucAction, uint32_t ulIndex)
{
    const CallSite site = Site(szOperation);
    site.Info("pos = %u", ulIndex);
    const uint8_t command[] = {
        kFirstCamera, kCommand, kCameraCategory, kMemory, ucAction, static_cast<uint8_t>(ulIndex), kEnd};
    return site.Check(CommandSend(command), "CommandSend failed!");
}

// An exchange of the set-up, while no other thread knows the object.
std::optional<CVISCAControl::Package> CVISCAControl::Ask(const char* szOperation, Bytes request,
                                                         const char* szShortWrite)
{
    const CallSite site = Site(szOperation);
    TraceObj(kTraceInfo, this, "CVISCAControl::%s()", szOperation);
    // Only Init asks, before another thread knows the control: the lock is free then.
    const CAutoLock lock(m_csExchange);
    if (!Transmit(site, request, szShortWrite))
        return std::nullopt;
    Package reply;
    const bool bReceived = ReceivePackage(reply);
    DumpPackage(reply);
    return site.Check(bReceived, "ReceivePackage failed!") ? std::optional(reply) : std::nullopt;
}

bool CVISCAControl::CommandSend(Bytes command)
{
    const CAutoLock lock(m_csExchange);
    return Transmit(Site("CommandSend"), command, kShortWrite) &&
           ReceiveShortReply("ReceivePackage(ACK) failed!", "sizeof(ACK) != ulPackectLen") &&
           ReceiveShortReply("ReceivePackage(Completion) failed!", "sizeof(Completion) != ulPackectLen");
}

// The purge drops replies that came too late for an earlier request.
bool CVISCAControl::Transmit(const CallSite& site, Bytes request, const char* szShortWrite)
{
    m_sp->Purge();
    const std::optional<size_t> sent = m_sp->TransmitData(request);
    return site.Check(sent.has_value(), "m_sp.TransmitData failed!") &&
           site.Check(sent == request.size(), szShortWrite);
}

bool CVISCAControl::ReceiveShortReply(const char* szMissing, const char* szWrongSize)
{
    const CallSite site = Site("CommandSend");
    Package reply;
    if (site.Check(ReceivePackage(reply), szMissing) && site.Check(reply.length == kShortReplyLength, szWrongSize))
        return true;
    DumpPackage(reply);
    return false;
}

bool CVISCAControl::ReceivePackage(Package& package)
{
    const CallSite site = Site("ReceivePackage");
    for (uint8_t& ucByte : package.bytes) {
        const std::optional<size_t> received = m_sp->ReceiveData({&ucByte, 1});
        if (!site.Check(received.has_value(), "m_sp.ReceiveData failed!") ||
            !site.Check(*received != 0, "no more data."))
            return false;
        ++package.length;
        if (ucByte == kEnd)
            return true;
    }
    return site.Check(false, "package > max length...");
}

void CVISCAControl::DumpPackage(const Package& package) const
{
    std::string strText;
    for (const uint8_t ucByte : Bytes(package.bytes).first(package.length)) {
        char szByte[sizeof(" ff")];
        snprintf(szByte, sizeof(szByte), " %02x", ucByte);
        strText += szByte;
    }
    Site("DumpPackage").Info("%s", strText.empty() ? "no data" : strText.c_str());
}

} // namespace vantu
