/*
 * Creates, drives and destroys the library's control player for the host, and hands the control
 * data that comes back to the host's sink. The host must create the player first, which needs the
 * library's ready flag; start, stop and playback then go through one helper that fails when there
 * is no player. The player pointer changes under m_cs, while the sink pointer is atomic and is
 * read without the lock.
 */
#include "sharing/capturer/control_player_port.h"

namespace vantu {

template <class Operation, class... Args>
KvResult CControlPlayerPort::CallPlayer(const TraceSite& site, const char* szCall, Operation operation, Args... args)
{
    // Held through the call as well as the check, so DestroyPlayerObject cannot swap the player
    // out while the library is still using it.
    const CAutoLock lock(m_cs);
    if (!m_pruxplayer) {
        site.Error("NULL == m_pruxplayer!");
        return kFailed;
    }
    return OkOrFailed(CheckRux(site, szCall, (m_pruxplayer.get()->*operation)(args...)));
}

KvResult CControlPlayerPort::CreateControlPlayer(IASControlPlayerSink* pSink)
{
    const TraceSite site = Site("CreateControlPlayer");
    site.Info("pSink = %p.", pSink);

    const CAutoLock lock(m_cs);
    if (m_pruxplayer) {
        site.Error("already started!");
    } else if (!m_bInitCapturerSucceed) {
        site.Error("false == m_bInitCapturerSucceed.");
    } else if (!CreatePlayerObject()) {
        site.Error("CreatePlayerObject failed!");
    } else {
        // Stored only on success: a refused second create keeps the first player's sink. A null
        // pSink is accepted, and on_control_data then drops the data.
        m_pPlayerSink = pSink;
        return kOk;
    }
    return kFailed;
}

bool CControlPlayerPort::CreatePlayerObject()
{
    const TraceSite site = Site("CreatePlayerObject");
    RuxPtr<rux_control_player> pPlayer;
    if (!m_pruxcapturer->get_control_player(RuxOut(pPlayer))) {
        site.Error("m_pruxcapturer->get_control_player() failed!");
        return false;
    }
    if (!CheckPresent(site, "m_pruxplayer", pPlayer.get()) ||
        !CheckRux(site, "m_pruxplayer->create", pPlayer->create(nullptr, this, 0)))
        return false;

    pPlayer->enable_clipboard(true);
    // Stored last, so a failed create leaves m_pruxplayer empty and CreateControlPlayer can be
    // called again.
    m_pruxplayer = std::move(pPlayer);
    return true;
}

KvResult CControlPlayerPort::DestroyControlPlayer()
{
    Site("DestroyControlPlayer").Info(".");
    DestroyPlayerObject();
    return kOk;
}

void CControlPlayerPort::DestroyPlayerObject()
{
    RuxPtr<rux_control_player> pPlayer;
    {
        const CAutoLock lock(m_cs);
        // From here on CallPlayer finds no player and fails, and a second destroy finds nothing to
        // do.
        pPlayer.swap(m_pruxplayer);
    }
    // This waits for the sink, which may be calling us.
    if (pPlayer)
        pPlayer->destroy();
}

KvResult CControlPlayerPort::StartControlPlayer()
{
    const TraceSite site = Site("StartControlPlayer");
    site.Info(".");
    return CallPlayer(site, "m_pruxplayer->start", &rux_control_player::start);
}

KvResult CControlPlayerPort::StopControlPlayer()
{
    const TraceSite site = Site("StopControlPlayer");
    site.Info(".");
    return CallPlayer(site, "m_pruxplayer->stop", &rux_control_player::stop);
}

KvResult CControlPlayerPort::PlaybackControlData(const void* pData, uint32_t ulDataLen)
{
    const TraceSite site = Site("PlaybackControlData");
    site.Info("pData = %p,ulDataLen = %u.", pData, ulDataLen);
    return CallPlayer(site, "m_pruxplayer->playback", &rux_control_player::playback, pData, ulDataLen);
}

ruxret CControlPlayerPort::on_control_data(const void* pData, uint32_t ulLen, uint32_t)
{
    if (IASControlPlayerSink* const pSink = m_pPlayerSink)
        (void)pSink->OnControlPlayerEvent(pData, ulLen); // the observer's answer is not looked at
    return rux_ok;
}

} // namespace vantu
