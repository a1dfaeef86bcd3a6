/*
 * Declares the part of the capturer that plays control data through the library and is also the
 * library's sink for such data. The lock and the capturer pointer come through virtual bases, so a
 * class that joins this port with others has one copy of each.
 */
#pragma once

#include "sharing/capturer/capturer_base.h"
#include "vantu/sharing_capturer.h"

#include <atomic>

namespace vantu {

// The capturer's IASControlPlayer.
class CControlPlayerPort : public IASControlPlayer, CRuxSink<rux_remote_control_sink>, protected virtual CCapturerBase
{
public:
    KvResult CreateControlPlayer(IASControlPlayerSink* pSink) override;
    KvResult DestroyControlPlayer() override;
    KvResult StartControlPlayer() override;
    KvResult StopControlPlayer() override;
    KvResult PlaybackControlData(const void* pData, uint32_t ulDataLen) override;

protected:
    // Not under the lock.
    void DestroyPlayerObject();

    // The library's report that it is ready; no player can be created before.
    std::atomic<bool> m_bInitCapturerSucceed = false;

private:
    ruxret on_control_data(const void* pData, uint32_t ulLen, uint32_t) override;
    // State reports are accepted and dropped.
    ruxret on_control_state(uint32_t) override { return rux_ok; }

    [[nodiscard]] bool CreatePlayerObject() VANTU_REQUIRES(m_cs);
    template <class Operation, class... Args>
    [[nodiscard]] KvResult CallPlayer(const TraceSite& site, const char* szCall, Operation operation, Args... args);

    RuxPtr<rux_control_player> m_pruxplayer VANTU_GUARDED_BY(m_cs);
    // Atomic because on_control_data reads it without taking m_cs.
    std::atomic<IASControlPlayerSink*> m_pPlayerSink = nullptr;
};

} // namespace vantu
