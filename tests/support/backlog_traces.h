#pragma once

#include "support/trace_log.h"
#include "transport/play/play_control.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace vantu::test {

// The most that waited for a decoding thread, as the thread that queues for it traced it.
inline PlayBacklog MostWaiting(const CTraceLog& log)
{
    constexpr std::string_view kBacklog = "m_listBsData.size() = ";
    PlayBacklog most;
    for (const CTraceLog::Line& line : log.Lines()) {
        const size_t nAt = line.strText.find(kBacklog);
        PlayBacklog backlog;
        if (nAt == std::string::npos ||
            std::sscanf(line.strText.c_str() + nAt, "m_listBsData.size() = %u,m_ulBsDataTotalSize = %u.",
                        &backlog.ulCntBufferedBsData, &backlog.ulBytes) != 2)
            continue;
        most.ulCntBufferedBsData = std::max(most.ulCntBufferedBsData, backlog.ulCntBufferedBsData);
        most.ulBytes = std::max(most.ulBytes, backlog.ulBytes);
    }
    return most;
}

} // namespace vantu::test
