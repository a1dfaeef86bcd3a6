// Edits chains of video components. Failures are traced; links that were changed before a failure stay changed.
#pragma once

#include "core/ref_ptr.h"
#include "vantu/video_frame.h"

namespace vantu {

bool IsSameVideoComponent(IKvUnknown* pA, IKvUnknown* pB);

// Connecting the same pair again succeeds.
[[nodiscard]] bool ConnectVideoComponent(IKvUnknown* pFirst, IKvUnknown* pSecond);
[[nodiscard]] bool DisconnectDownstreamVideoComponent(IKvUnknown* pComponent);

// Succeeds with null when nothing is connected.
[[nodiscard]] bool GetDownstreamVideoComponent(IKvUnknown* pComponent, RefPtr<IVideoInput>& pDownstream);

// Puts pInsert directly after pFollow.
[[nodiscard]] bool InsertVideoComponent(IKvUnknown* pFollow, IKvUnknown* pInsert);

// The component that feeds pTarget in the chain that begins at pStart, or null.
RefPtr<IKvUnknown> FindPrevVideoComponent(IKvUnknown* pStart, IKvUnknown* pTarget);

// Takes pKick out of the chain that begins at pStart, and joins its neighbours.
[[nodiscard]] bool KickVideoComponent(IKvUnknown* pStart, IKvUnknown* pKick);

} // namespace vantu
