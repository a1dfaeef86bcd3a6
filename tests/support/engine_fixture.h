#pragma once

#include "support/trace_log.h"
#include "vantu/content.h"

#include <gtest/gtest.h>

namespace vantu {

// Brings the linked engine (vantu_api) up for one test, and fails the test when anything leaked. Members of a derived
// fixture are released before that check.
class EngineTest : public testing::Test
{
protected:
    EngineTest() { EXPECT_EQ(m_content.Init(), kOk); }

    ~EngineTest() override
    {
        EXPECT_EQ(m_content.Uninit(), kOk);
        EXPECT_EQ(m_log.Leaks(), "");
    }

    CTraceLog m_log;
    GContent& m_content = *static_cast<GContent*>(GetAPISet(kApiSetContent));
};

} // namespace vantu
