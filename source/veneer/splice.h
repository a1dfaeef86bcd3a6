// Puts a filter directly behind a producer and takes it out again, for video and for sharing data. What was connected
// stays connected; a frame that comes in mid-change is lost.
//
// No link here can be refused: each input has just been let go of by its output, or belongs to a filter that nothing
// else feeds. With nothing connected behind, the input passed on is null, which leaves the output unconnected.
#pragma once

#include "core/ref_ptr.h"

namespace vantu {

template <class IInput, class IOutput>
RefPtr<IInput> TakeConnectedInput(IOutput& output)
{
    RefPtr<IInput> pInput;
    (void)output.GetConnectedInput(pInput.Put());
    (void)output.DisconnectInput();
    return pInput;
}

template <class IInput, class IOutput>
void SpliceIn(IOutput& producer, const RefPtr<IKvUnknown>& pFilter)
{
    (void)Query<IOutput>(pFilter)->ConnectInput(TakeConnectedInput<IInput>(producer).Get());
    (void)producer.ConnectInput(Query<IInput>(pFilter).Get());
}

// Also lets go of the filter.
template <class IInput, class IOutput>
void SpliceOut(IOutput& producer, RefPtr<IKvUnknown>& pFilter)
{
    (void)producer.DisconnectInput();
    (void)producer.ConnectInput(TakeConnectedInput<IInput>(*Query<IOutput>(pFilter)).Get());
    pFilter.Reset();
}

} // namespace vantu
