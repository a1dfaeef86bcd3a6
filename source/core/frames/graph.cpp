/*
 * Edits a chain by querying its components for IVideoOutput and IVideoInput and relinking their
 * outputs, so the links live in the components and this code keeps no state of its own. Each
 * operation runs its steps through a CStepTracer, whose bool result lets && stop at the first
 * failed step. Insert and kick are built from the simpler operations, so one failure can be traced
 * by the inner function and again by its caller.
 */
#include "core/frames/graph.h"

#include "core/trace.h"

namespace vantu {
namespace {

// Traces the steps of one function as they fail.
class CStepTracer
{
public:
    // Keeps the pointer and not a copy, so the name must outlive the tracer; the callers here pass
    // literals.
    explicit CStepTracer(const char* szFunction) : m_szFunction(szFunction) {}

    bool operator()(const char* szStep, KvResult result) const
    {
        if (Failed(result))
            Trace(kTraceError, "%s() %s failed.  sr=0x%x", m_szFunction, szStep, result);
        return Succeeded(result);
    }

    bool operator()(const char* szStep, bool bDone) const
    {
        if (!bDone)
            Trace(kTraceError, "%s() %s failed", m_szFunction, szStep);
        return bDone;
    }

    bool GetDownstream(IKvUnknown* pComponent, RefPtr<IVideoInput>& pDownstream) const
    {
        return (*this)("GetDownstreamVideoComponent", GetDownstreamVideoComponent(pComponent, pDownstream));
    }

    bool Disconnect(IKvUnknown* pComponent) const
    {
        return (*this)("DisconnectDownstreamVideoComponent", DisconnectDownstreamVideoComponent(pComponent));
    }

private:
    const char* m_szFunction;
};

} // namespace

bool IsSameVideoComponent(IKvUnknown* pA, IKvUnknown* pB)
{
    // One object can have a different address for each interface, so both sides are reduced to
    // their IKvUnknown pointer before they are compared.
    return Query<IKvUnknown>(pA) == Query<IKvUnknown>(pB);
}

bool ConnectVideoComponent(IKvUnknown* pFirst, IKvUnknown* pSecond)
{
    const CStepTracer step("ConnectVideoComponent");
    RefPtr<IVideoOutput> pFirstOut;
    RefPtr<IVideoInput> pSecondIn;
    // Both queries come before ConnectInput, so a component that lacks its interface fails the
    // call with no link changed.
    return step("QI FirstOut", QueryInto(pFirst, pFirstOut)) && step("QI SecondIn", QueryInto(pSecond, pSecondIn)) &&
           step("FirstOut -> SecondIn", pFirstOut->ConnectInput(pSecondIn.Get()));
}

bool DisconnectDownstreamVideoComponent(IKvUnknown* pComponent)
{
    const CStepTracer step("DisconnectDownstreamVideoComponent");
    RefPtr<IVideoOutput> pOut;
    return step("QI Out", QueryInto(pComponent, pOut)) && step("Out DisconnectInput", pOut->DisconnectInput());
}

bool GetDownstreamVideoComponent(IKvUnknown* pComponent, RefPtr<IVideoInput>& pDownstream)
{
    const CStepTracer step("GetDownstreamVideoComponent");
    RefPtr<IVideoOutput> pOut;
    return step("QI Out", QueryInto(pComponent, pOut)) &&
           step("Out GetConnectedInput", pOut->GetConnectedInput(pDownstream.Put()));
}

bool InsertVideoComponent(IKvUnknown* pFollow, IKvUnknown* pInsert)
{
    const CStepTracer step("InsertVideoComponent");
    RefPtr<IVideoInput> pDownstream;
    if (!step.GetDownstream(pFollow, pDownstream))
        return false;
    // The old link goes first, because an output that still holds an input refuses another one.
    // With A -> C and B to insert, A is cut from C, B is joined to C, and then A to B. pDownstream
    // keeps C referenced while nothing feeds it.
    if (pDownstream &&
        !(step.Disconnect(pFollow) && step("Insert -> Downstream", ConnectVideoComponent(pInsert, pDownstream.Get()))))
        return false;
    return step("Follow -> Insert", ConnectVideoComponent(pFollow, pInsert));
}

RefPtr<IKvUnknown> FindPrevVideoComponent(IKvUnknown* pStart, IKvUnknown* pTarget)
{
    const CStepTracer step("FindPrevVideoComponent");
    RefPtr<IVideoInput> pDownstream;
    // Only downstream components are compared with pTarget, so pStart itself is not matched as the
    // first element: nothing before it is known. The walk ends with null at an output that has no
    // input, or when a component offers no IVideoOutput.
    for (RefPtr<IKvUnknown> pCurrent(pStart); step.GetDownstream(pCurrent.Get(), pDownstream); pCurrent = pDownstream) {
        if (!pDownstream) {
            Trace(kTraceError, "FindPrevVideoComponent() no found!");
            break;
        }
        if (IsSameVideoComponent(pDownstream.Get(), pTarget))
            return pCurrent;
    }
    return nullptr;
}

bool KickVideoComponent(IKvUnknown* pStart, IKvUnknown* pKick)
{
    const CStepTracer step("KickVideoComponent");
    const RefPtr<IKvUnknown> pKept(pKick); // The chain may hold its only reference.
    const RefPtr<IKvUnknown> pBefore = FindPrevVideoComponent(pStart, pKick);
    RefPtr<IVideoInput> pAfter;
    // The feeding link is cut before the component's own downstream is read, so pKick gets no more
    // input from pBefore while it is taken out.
    if (!step("FindPrevVideoComponent", static_cast<bool>(pBefore)) || !step.Disconnect(pBefore.Get()) ||
        !step.GetDownstream(pKick, pAfter))
        return false;
    // Without pAfter the kicked component was the end of the chain, and cutting it off was enough.
    // Otherwise pKick must let go of pAfter first, since a guarded input accepts one producer at a
    // time.
    return !pAfter || (step.Disconnect(pKick) &&
                       step("PrevKick -> AfterKick", ConnectVideoComponent(pBefore.Get(), pAfter.Get())));
}

} // namespace vantu
