/*
 * Joins a public channel interface to a body that is inherited as protected, so the host sees only
 * the interface. Its methods are thin forwards: the body does the work and takes the locks.
 * Operations whose body function returns nothing answer kOk, and the others pass the body's own
 * result on. The final release shuts the body down before any destructor runs.
 */
#pragma once

#include "core/component.h"
#include "vantu/channel.h"
#include "vantu/sharing_data.h"

namespace vantu {

// Makes a component of a body (see CChannelBody) and a channel interface, which may come wrapped in a COutputPort.
//
// The interfaces offer different selections of the same operations, so all of them are here and none is marked
// `override`: those that Interface declares override it, and the others are never instantiated.
// NOLINTBEGIN(modernize-use-override)
template <class Interface, class Body>
class CChannelFront : public CComponent<Interface, IDumpInfo>, protected Body
{
public:
    [[nodiscard]] KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs)
    {
        return Body::TakeRtpPacket(pData, ulLen, ulArrivalMs);
    }
    [[nodiscard]] KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen)
    {
        // This form has no arrival time to offer and passes 0 in its place.
        return Body::TakeRtpPacket(pData, ulLen, 0);
    }

    [[nodiscard]] KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp)
    {
        Body::UpdateAudioReference(ullNTPTimestamp);
        return kOk;
    }

    [[nodiscard]] KvResult SetBitstreamDecryption(IBitstreamEncryptionFilter* pDecryption)
    {
        Body::SetDecryption(pDecryption);
        return kOk;
    }

    [[nodiscard]] KvResult SetBitstreamObserver(IBitstreamObserver_RealTime* pObserver)
    {
        Body::SetObserver(pObserver);
        return kOk;
    }

    [[nodiscard]] KvResult SetFecConfig(uint32_t bEnable, int8_t nPayloadType)
    {
        return Body::m_intake.SetFecConfig(bEnable, nPayloadType);
    }
    [[nodiscard]] KvResult GetFecConfig(uint32_t* pbEnable, uint8_t* pPayloadType)
    {
        return Body::m_intake.GetFecConfig(pbEnable, pPayloadType);
    }

    [[nodiscard]] KvResult Reserved(uint32_t, uint32_t, uint32_t) { return kNotImplemented; }

    [[nodiscard]] KvResult GetLastFrameTime(uint32_t* pulLastMs, uint32_t* pulNowMs)
    {
        // The name is looked up in Body, so a body can hide the empty OnHostPoll of CChannelBody
        // with its own. It runs before the statistics are read.
        Body::OnHostPoll();
        return Body::m_statistics.GetLastFrameTime(pulLastMs, pulNowMs);
    }

    [[nodiscard]] KvResult GetStatistics(uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes,
                                         uint32_t* pulFrames, uint32_t* pulMaxGapMs, uint32_t* pulBuffered)
    {
        return Body::m_statistics.GetStatistics(pulWidth, pulHeight, pullBytes, pulFrames, pulMaxGapMs, pulBuffered);
    }

    [[nodiscard]] KvResult GetStatistics(uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes,
                                         uint32_t* pulFrames, uint32_t* pulMaxGapMs)
    {
        // Forwards to the longer form, with null for the buffered count that this signature lacks.
        return GetStatistics(pulWidth, pulHeight, pullBytes, pulFrames, pulMaxGapMs, nullptr);
    }

    [[nodiscard]] KvResult GetDecodeInfo(uint32_t* pulInfo) { return Body::ReadDecodeInfo(pulInfo); }

    [[nodiscard]] KvResult AskForSendIDRFrame()
    {
        // The this-> makes the name dependent, so it is looked up only on instantiation, when Body
        // is known. The call is virtual and reaches the final body's version.
        this->RequestIdrForHost();
        return kOk;
    }

    [[nodiscard]] KvResult EnablePeriodIdrRequest(bool bEnable)
    {
        Body::m_recovery.EnablePeriodIdrRequest(bEnable);
        return kOk;
    }

    [[nodiscard]] KvResult SetOldFrameSkip(uint32_t ulThreshold, uint32_t ulWindowMs)
    {
        Body::m_oldFrames.Set(ulThreshold, ulWindowMs);
        return kOk;
    }

    [[nodiscard]] KvResult DumpToLog(const char* szTag)
    {
        // The tag ends up as a %s argument in the trace, where a null pointer must not arrive.
        Body::Dump(szTag ? szTag : "");
        return kOk;
    }

    // A receive channel is also the output that its interface extends.
    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
    {
        // Only the branch that fits Interface is compiled; a parse channel, which has no output
        // base, gets neither. An identifier that does not match falls through to CComponent, which
        // answers for the remaining interfaces.
        if constexpr (std::is_base_of_v<IVideoOutput, Interface>) {
            if (iid == IVideoOutput::kIid)
                return AssignInterface<IVideoOutput>(this, ppOut);
        } else if constexpr (std::is_base_of_v<IASOutput, Interface>) {
            if (iid == IASOutput::kIid)
                return AssignInterface<IASOutput>(this, ppOut);
        }
        return CComponent<Interface, IDumpInfo>::NonDelegatingQueryInterface(iid, ppOut);
    }

protected:
    using Body::Body;

private:
    // Runs while the derived channel is still whole. In a destructor of this class it would be too
    // late: the derived members, among them the play control that the body refers to, would
    // already be gone while threads might still use them.
    void OnFinalRelease() { this->Uninit(); }
};
// NOLINTEND(modernize-use-override)

} // namespace vantu
