/*
 * Holds at most one input for each output and hands it frames, cursor data and side information.
 * Connecting takes the input's guard, where it offers one, before the pointer is stored, and
 * disconnecting gives the guard back. Deliveries take the same lock and drop their data when
 * nothing is connected. The template bodies stay in this file, which instantiates them for the
 * video and the sharing interfaces.
 */
#include "core/frames/output.h"

namespace vantu {

template <class IInput, class IGuard, class IQuery>
KvResult COutput<IInput, IGuard, IQuery>::ConnectInput(IInput* pInput)
{
    if (!pInput)
        return kInvalidArgument;

    const CAutoLock lock(m_cs);
    // This must precede the guard: on a repeated connect the guard is already held for this very
    // output, and Lock would answer kInputOwned instead of kNothingDone. A different input is
    // refused until the present one is disconnected.
    if (m_pInput)
        return m_pInput == pInput ? kNothingDone : kInputOwned;
    if (const auto pGuard = Query<IGuard>(pInput)) {
        // On refusal m_pInput stays null, so a later disconnect cannot unlock a guard that another
        // output holds.
        if (const KvResult result = pGuard->Lock(); Failed(result))
            return result;
    }
    m_pInput = RefPtr(pInput);
    return kOk;
}

template <class IInput, class IGuard, class IQuery>
KvResult COutput<IInput, IGuard, IQuery>::DisconnectInput()
{
    // Released after the lock: this may be the last reference, and the input's teardown may join a thread.
    RefPtr<IInput> pLeaving;
    const CAutoLock lock(m_cs);
    // The move leaves m_pInput null, so a second call, or the destructor after an explicit
    // disconnect, has no input to unlock.
    pLeaving = std::move(m_pInput);
    if (const auto pGuard = Query<IGuard>(pLeaving))
        (void)pGuard->Unlock(); // it always succeeds
    return kOk;
}

template <class IInput, class IGuard, class IQuery>
KvResult COutput<IInput, IGuard, IQuery>::GetConnectedInput(IInput** ppInput) const
{
    if (!ppInput)
        return kInvalidArgument;
    // The copy adds a reference and Detach passes it to the caller, who must release it. With
    // nothing connected the caller gets null and kOk.
    const CAutoLock lock(m_cs);
    *ppInput = RefPtr(m_pInput).Detach();
    return kOk;
}

template <class IInput, class IGuard, class IQuery>
bool COutput<IInput, IGuard, IQuery>::IsConnected() const
{
    const CAutoLock lock(m_cs);
    return static_cast<bool>(m_pInput);
}

template <class IInput, class IGuard, class IQuery>
VideoSize COutput<IInput, IGuard, IQuery>::QueryInputMaxSize() const
{
    const CAutoLock lock(m_cs);
    VideoSize size{};
    const auto pQuery = Query<IQuery>(m_pInput);
    // Only kOk counts as a stated limit; another code, even a successful one, means no limit.
    return pQuery && pQuery->QueryMaxSize(&size) == kOk ? size : VideoSize{kNoSizeLimit, kNoSizeLimit};
}

template <class IInput, class IGuard, class IQuery>
void COutput<IInput, IGuard, IQuery>::DoDeliverInputExtra(const char* szKey, uintptr_t first, uint32_t ulSecond) const
{
    const CAutoLock lock(m_cs);
    if (const auto pExtra = Query<IInputExtra>(m_pInput))
        (void)pExtra->InputExtraData(szKey, first, ulSecond); // the input's answer is not looked at
}

template class COutput<IVideoInput, IVideoInputGuard, IVideoInputQuery>;
template class COutput<IASInput, IASInputGuard, IASInputQuery>;

void CVideoOutput::DoDeliverVideo(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) const
{
    // The input's result is not looked at.
    Deliver([&](IVideoInput& input) { (void)input.ReceiveVideoFrame(pFrame, ulTimestamp, pExtra); });
}

void CASOutput::DoDeliverCursorData(const ASCursor& cursor) const
{
    // The input's result is not looked at.
    Deliver([&](IASInput& input) { (void)cursor.DeliverTo(input); });
}

void CASOutput::DoDeliverASData(const ASFrame& frame) const
{
    // The input's result is not looked at.
    Deliver([&](IASInput& input) { (void)frame.DeliverTo(input); });
}

void CASOutput::DeliverInputExtra(const void* pQpInfo, uint32_t ulMacroblocks) const
{
    // The pointer travels as an integer, so an input that knows this key has to cast it back.
    DoDeliverInputExtra("decode_qp_info", reinterpret_cast<uintptr_t>(pQpInfo), ulMacroblocks);
}

} // namespace vantu
