#pragma once

#include "core/os/lock.h"

#include <functional>
#include <utility>
#include <vector>

namespace vantu {

// Settings that hosts post from any thread and the encoding thread applies, in order, before its next frame.
// The lock is not held while they are applied, so posting never waits for the encoder.
class CCommandQueue
{
public:
    using Command = std::function<void()>;

    void PostCommand(Command command)
    {
        const CAutoLock lock(m_csCommands);
        m_commands.push_back(std::move(command));
    }

    void ProcessCommands()
    {
        for (const Command& command : TakeAll())
            command();
    }

private:
    std::vector<Command> TakeAll()
    {
        const CAutoLock lock(m_csCommands);
        return std::exchange(m_commands, {});
    }

    CCriticalSection m_csCommands;
    std::vector<Command> m_commands VANTU_GUARDED_BY(m_csCommands);
};

} // namespace vantu
