// The sharing capturer's mirroring server, through which a device on the network shows its screen on this machine.
// The protocol is Vantu's own; docs/wire-formats.md describes it.
#pragma once

#include "vantu/base.h"

namespace vantu {

// Called on a thread of the library, without a lock.
class IASCapturer_MirrorServerSink
{
public:
    // The server is listening.
    virtual KvResult OnMsMessage20() = 0;
    // What to tell the user: the service's name and its "host:port", each NUL-terminated in a buffer of that length.
    virtual KvResult OnServicePublished(const char* szName, uint32_t ulNameLen, const char* szAddress,
                                        uint32_t ulAddressLen) = 0;
    // A new pairing code, as NUL-terminated text.
    virtual KvResult OnMsMessage22(const void* pData, uint32_t ulLen) = 0;
    // 1 a phone or tablet, 2 a computer.
    virtual KvResult OnDeviceConnected(uint32_t type) = 0;
    // 0 it took its leave, 1 the connection ended, 2 it broke the protocol.
    virtual KvResult OnDeviceDisconnected(uint32_t type) = 0;
    // The server's window was shown; was hidden.
    virtual KvResult OnMsMessage25() = 0;
    virtual KvResult OnMsMessage26() = 0;

protected:
    ~IASCapturer_MirrorServerSink() = default;
};

// Any thread. Without MirrorServerCreate the operations give kFailed.
class IASCapturer_MirrorServer : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASCapturer_MirrorServer> kIid{"3E0E46DF-35DB-4E22-844B-3220381FEDA7"};

    // A second call keeps the first sink.
    virtual KvResult MirrorServerCreate(IASCapturer_MirrorServerSink* pSink) = 0;
    // Waits for the sink's calls that are under way.
    virtual KvResult MirrorServerDestroy() = 0;
    virtual KvResult MirrorServerStart(uint8_t not_publish_service) = 0;
    virtual KvResult MirrorServerStop() = 0;
    // Publishing tells the sink the address, and shows it with the pairing code until a device connects.
    virtual KvResult MirrorServerPublish(uint8_t pub) = 0;

    // The server's window covers the screen rectangle. It shows the device, or holds the video windows if there are
    // any; their rectangles are relative to it, and the attached ones show the device.
    virtual KvResult MirrorServerShow(uint8_t bShow) = 0;
    virtual KvResult MirrorServerSetScreenRect(const VantuRect* pRect) = 0;
    virtual KvResult MirrorServerCreateVideoWindow(uint32_t* pIdx, const VantuRect* pRect) = 0;
    virtual KvResult MirrorServerAttachVideoWindow(uint32_t idx) = 0;
    virtual KvResult MirrorServerDetachVideoWindow(uint32_t idx) = 0;
    virtual KvResult MirrorServerDestroyVideoWindow(uint32_t idx) = 0;
    virtual KvResult MirrorServerMoveVideoWindow(uint32_t idx, const VantuRect* pRect) = 0;

    // For hosts that show the pairing code themselves.
    virtual KvResult MirrorServerSuppressPasswordWindow(uint8_t suppress) = 0;
    // UTF-8 texts shown with the pairing code.
    virtual KvResult MirrorServerSetPresentID(const char* szId) = 0;
    virtual KvResult MirrorServerSetServiceName(const char* szName, uint32_t ulLen) = 0;
};

} // namespace vantu
