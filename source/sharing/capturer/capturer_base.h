#pragma once

#include "sharing/rux_client.h"

namespace vantu {

// The virtual base of the classes that make up CASCapturer.
class CCapturerBase : protected virtual CRuxClient
{
protected:
    ~CCapturerBase() = default;

    RuxPtr<rux_capturer> m_pruxcapturer VANTU_PT_GUARDED_BY(m_cs); // From Init until Uninit.
};

} // namespace vantu
