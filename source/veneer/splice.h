// Puts a filter directly behind a producer and takes it out again, for video and for sharing data. What was connected
// stays connected; a frame that comes in mid-change is lost.
#pragma once

#include "core/ref_ptr.h"

namespace vantu {

template <class IInput, class IOutput>
RefPtr<IInput> TakeConnectedInput(IOutput& output)
{
    RefPtr<IInput> pInput;
    output.GetConnectedInput(pInput.Put());
    output.DisconnectInput();
    return pInput;
}

template <class IInput, class IOutput>
void SpliceIn(IOutput& producer, const RefPtr<IKvUnknown>& pFilter)
{
    Query<IOutput>(pFilter)->ConnectInput(TakeConnectedInput<IInput>(producer).Get());
    producer.ConnectInput(Query<IInput>(pFilter).Get());
}

// Also lets go of the filter.
template <class IInput, class IOutput>
void SpliceOut(IOutput& producer, RefPtr<IKvUnknown>& pFilter)
{
    producer.DisconnectInput();
    producer.ConnectInput(TakeConnectedInput<IInput>(*Query<IOutput>(pFilter)).Get());
    pFilter.Reset();
}

} // namespace vantu
