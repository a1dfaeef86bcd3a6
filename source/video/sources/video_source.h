#pragma once

#include "core/component.h"
#include "core/frames/output.h"

namespace vantu {

// The skeleton of a source whose interface extends IVideoOutput, and answers for it.
template <class ISource>
class CVideoSource : public CComponent<COutputPort<ISource, CVideoOutput>>
{
public:
    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) final
    {
        if (iid == IVideoOutput::kIid)
            return AssignInterface<IVideoOutput>(this, ppOut);
        return CVideoSource::CImplements::NonDelegatingQueryInterface(iid, ppOut);
    }
};

} // namespace vantu
