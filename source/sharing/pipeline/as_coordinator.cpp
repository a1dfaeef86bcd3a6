/*
 * Passes cursors on untouched and shrinks oversized I420 frames to the consumer's limit before
 * delivery. A reduced frame is a copied record whose pixels, and after scaling its changed region,
 * lie in members, so one lock spans reduction and delivery.
 */
#include "sharing/pipeline/as_coordinator.h"

#include "video/frame_picture.h"
#include "video/geometry.h"
#include "video/reduction.h"

namespace vantu {

KvResult CASCoordinator::CreateInstance(IKvUnknown** ppOut)
{
    return CreateComponent<CASCoordinator>(ppOut);
}

KvResult CASCoordinator::OnCursor(const TraceSite&, const ASCursor& cursor)
{
    m_output.DoDeliverCursorData(cursor);
    return kOk;
}

KvResult CASCoordinator::OnFrame(const TraceSite& site, const ASFrame& frame)
{
    if (!CheckSharingGeometry(site, frame))
        return kInvalidArgument;

    const CAutoLock lock(m_output.DeliveryLock());
    if (!m_output.IsConnected())
        return kOk;
    if (!CheckEvenSize(site, frame.format))
        return kInvalidArgument;
    // An empty result from Reduce means the original frame goes out, whether it already fits or
    // could not be reduced.
    m_output.DoDeliverASData(frame.format.astype == atI420 ? Reduce(site, frame).value_or(frame) : frame);
    return kOk;
}

std::optional<ASFrame> CASCoordinator::Reduce(const TraceSite& site, const ASFrame& frame)
{
    // The unchecked dereference relies on the geometry check that OnFrame makes first.
    const PictureView picture = *PictureOf(frame.format, frame.data.data());
    const ASSize limit = m_output.QueryInputMaxSize();
    if (Fits(SizeOf(picture), limit))
        return std::nullopt;

    const Reduction plan = PlanReduction<double>(frame.rgnValid, limit);
    if (IsEmpty(plan.valid))
        return std::nullopt;
    const auto dst = ReservePicture(site, m_memReduced, ColorSpace::kI420, plan.size);
    if (!dst || !ApplyReduction(site, m_process, plan, picture, *dst))
        return std::nullopt;

    ASFrame reduced = frame;
    reduced.data = {m_memReduced.Data(), m_memReduced.Length()};
    reduced.format = {atI420, plan.size.ulWidth, plan.size.ulHeight};
    reduced.rgnValid = plan.valid;
    // Scaling invalidates the incoming changed regions, so the whole new picture is reported as
    // changed.
    if (plan.bScaled) {
        m_rgnChanged = WholeOf(SizeOf(plan.valid));
        reduced.changed = {&m_rgnChanged, 1};
    }
    return reduced;
}

} // namespace vantu
