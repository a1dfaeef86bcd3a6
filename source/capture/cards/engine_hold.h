#pragma once

#include "vantu/content.h"

namespace vantu {

// One count of GContent::Init, for objects that the host makes without an engine. It keeps the shared services alive
// whatever engines the host destroys, so it must be declared before the members that use them.
class CEngineHold
{
public:
    explicit CEngineHold(GContent& content) : m_content(content), m_bHeld(Succeeded(content.Init())) {}
    CEngineHold(const CEngineHold&) = delete;
    CEngineHold& operator=(const CEngineHold&) = delete;

    ~CEngineHold()
    {
        if (m_bHeld)
            (void)m_content.Uninit(); // teardown goes on whatever it answers
    }

    explicit operator bool() const { return m_bHeld; }
    GContent& Content() const { return m_content; }

private:
    GContent& m_content;
    const bool m_bHeld;
};

} // namespace vantu
