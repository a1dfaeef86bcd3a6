#pragma once

#include "sharing/rux_client.h"

namespace vantu {

// The virtual base of the classes that make up CASCapturer.
class CCapturerBase : protected virtual CRuxClient
{
protected:
    ~CCapturerBase() = default;

    RuxPtr<rux_capturer> m_pruxcapturer; // From Init until Uninit.
};

} // namespace vantu
