/*
 * Describes a channel by its class name, role, family and payload format, and answers from these
 * the questions on which shared code branches.
 */
#pragma once

#include "receive/unpack/unpacker.h"
#include "transport/rtp/rtp_info_log.h"
#include "transport/session_objects.h"

namespace vantu {

// The fixed facts in which the channels differ.
struct ChannelKind
{
    const char* szClass;
    RecvRole role;
    CRtpInfoLog::Family family;
    PayloadFormat format;

    bool IsCamera() const { return family == CRtpInfoLog::Family::kCamera; }
    bool IsLayered() const { return format == PayloadFormat::kLayeredVideo; }
    bool Decodes() const { return role == RecvRole::kReceive; }
    // Every family other than the camera gets the sharing payload type.
    uint8_t MediaPayloadType() const { return IsCamera() ? kVideoPayloadType : kSharingPayloadType; }
};

} // namespace vantu
