// The producer's end of a connection. Frames are delivered on the producer's thread and under the output's lock, so
// connecting and disconnecting wait for a delivery, and a delivery never reaches an input that is leaving.
#pragma once

#include "core/frames/sharing_frame.h"
#include "core/os/lock.h"
#include "core/ref_ptr.h"

namespace vantu {

template <class IInput, class IGuard, class IQuery>
class COutput
{
public:
    using Input = IInput;

    COutput() = default;
    ~COutput() { (void)DisconnectInput(); } // It always succeeds.

    [[nodiscard]] KvResult ConnectInput(IInput* pInput);
    [[nodiscard]] KvResult DisconnectInput();
    [[nodiscard]] KvResult GetConnectedInput(IInput** ppInput) const;

    bool IsConnected() const;
    // kNoSizeLimit for both unless the input states a limit.
    VideoSize QueryInputMaxSize() const;
    // Passes side information to an input that takes it.
    void DoDeliverInputExtra(const char* szKey, uintptr_t first, uint32_t ulSecond) const;

    // For a producer that must keep the connection as it is over several steps.
    const CCriticalSection& DeliveryLock() const VANTU_RETURN_CAPABILITY(m_cs) { return m_cs; }

protected:
    template <class Delivery>
    void Deliver(Delivery delivery) const
    {
        const CAutoLock lock(m_cs);
        // The input may disconnect itself from inside the delivery.
        if (const RefPtr<IInput> pInput = m_pInput)
            delivery(*pInput);
    }

private:
    CCriticalSection m_cs;
    RefPtr<IInput> m_pInput VANTU_GUARDED_BY(m_cs);
};

extern template class COutput<IVideoInput, IVideoInputGuard, IVideoInputQuery>;
extern template class COutput<IASInput, IASInputGuard, IASInputQuery>;

class CVideoOutput : public COutput<IVideoInput, IVideoInputGuard, IVideoInputQuery>
{
public:
    void DoDeliverVideo(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) const;
};

class CASOutput : public COutput<IASInput, IASInputGuard, IASInputQuery>
{
public:
    void DoDeliverCursorData(const ASCursor& cursor) const;
    void DoDeliverASData(const ASFrame& frame) const;
    // The decoder's quantisers for the frame that follows.
    void DeliverInputExtra(const void* pQpInfo, uint32_t ulMacroblocks) const;
};

template <class IOutput, class Output>
class COutputPort : public IOutput
{
public:
    KvResult ConnectInput(typename Output::Input* pInput) override { return m_output.ConnectInput(pInput); }
    KvResult DisconnectInput() override { return m_output.DisconnectInput(); }
    KvResult GetConnectedInput(typename Output::Input** ppInput) override
    {
        return m_output.GetConnectedInput(ppInput);
    }

protected:
    Output m_output;
};

// For the list of a CComponent, which then delivers through m_output.
using CVideoOutputPort = COutputPort<IVideoOutput, CVideoOutput>;
using CASOutputPort = COutputPort<IASOutput, CASOutput>;

} // namespace vantu
