/*
 * Chooses a canned reply from the first bytes of a request, which must have at least two, and
 * three for an inquiry.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace vantu {

// What a well-behaved VISCA camera answers.
inline std::vector<uint8_t> ViscaReplyTo(const std::vector<uint8_t>& request)
{
    if (request[0] == 0x88)
        return request[1] == 0x30 ? std::vector<uint8_t>{0x88, 0x30, 0x02, 0xFF} : request;
    // In VISCA 0x09 marks an inquiry. Other commands get their acknowledgement and completion
    // together, in one reply.
    if (request[1] != 0x09)
        return {0x90, 0x41, 0xFF, 0x90, 0x51, 0xFF};
    if (request[2] == 0x00)
        return {0x90, 0x50, 0x00, 0x01, 0x04, 0x0D, 0x01, 0x23, 0x02, 0xFF};
    return {0x90, 0x50, 0x02, 0xFF};
}

} // namespace vantu
