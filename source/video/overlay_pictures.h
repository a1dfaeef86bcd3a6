#pragma once

#include "core/trace.h"
#include "video/video_process.h"

#include <map>

namespace vantu {

// The overlay pictures of an effector or a mixer, by id. Desc is the public record; the pixels stay the host's.
// The owner's lock guards it.
template <class Desc>
class COverlayPictures
{
public:
    COverlayPictures(const void* pOwner, const char* szClass) : m_pOwner(pOwner), m_szClass(szClass) {}

    // Traces what AddPicture must refuse. The placement is for the owner to judge.
    [[nodiscard]] bool Check(uint32_t ulId, const Desc* pDesc) const
    {
        const TraceSite site = Site("AddPicture");
        if (!pDesc)
            site.Error("invalid argument. ulId = %u,pPicDesc is empty.", ulId);
        else if (!pDesc->pPicData)
            site.Error("invalid argument. ulId = %u,pPicDesc->pPicData is empty.", ulId);
        else if (pDesc->ulPicWidth == 0 || pDesc->ulPicHeight == 0)
            site.Error("invalid argument. pPicDesc->ulPicWidth = %u,pPicDesc->ulPicHeight = %u.", pDesc->ulPicWidth,
                       pDesc->ulPicHeight);
        else if (pDesc->ulPicWidth % 2 != 0 || pDesc->ulPicHeight % 2 != 0)
            site.Error("invalid argument. the size of syuv data is not expected. pPicDesc->ulPicWidth = "
                       "%u,pPicDesc->ulPicHeight = %u.",
                       pDesc->ulPicWidth, pDesc->ulPicHeight);
        else
            return true;
        return false;
    }

    void Add(uint32_t ulId, const Desc& desc) { m_mapPictures[ulId] = desc; }

    // Whether there was such a picture.
    [[nodiscard]] bool Delete(uint32_t ulId)
    {
        Site("DelPicture").Info(" ulId = %u.", ulId);
        return m_mapPictures.erase(ulId) != 0;
    }

    [[nodiscard]] KvResult Get(uint32_t ulId, Desc* pDesc) const
    {
        if (!pDesc) {
            Site("GetPicture").Error("invalid argument. ulId = %u,pPicDesc is empty.", ulId);
            return kInvalidArgument;
        }
        const auto it = m_mapPictures.find(ulId);
        if (it == m_mapPictures.end()) {
            Site("GetPicture").Warning("can not found the picture. ulId = %u.", ulId);
            return kNothingDone;
        }
        *pDesc = it->second;
        return kOk;
    }

    bool IsEmpty() const { return m_mapPictures.empty(); }

    // Blends every picture, in ascending id, into the VantuRect that place(desc) gives it.
    template <class Place>
    [[nodiscard]] bool DoBlend(CVideoProcess& process, const PictureView& canvas, Place place) const
    {
        for (const auto& [ulId, desc] : m_mapPictures) {
            const VantuRect rc = place(desc);
            Site(__func__).Info("(%u,%u) -> (%d,%d,%d,%d)[%u,%u]", desc.ulPicWidth, desc.ulPicHeight, rc.x, rc.y,
                                rc.x + rc.width, rc.y + rc.height, canvas.ulWidth, canvas.ulHeight);
            if (rc.width <= 0 || rc.height <= 0)
                continue;

            const auto picture =
                PictureView::Contiguous(ColorSpace::kAYUV420Planar, desc.pPicData, desc.ulPicWidth, desc.ulPicHeight);
            if (!process.Blend_xYUV_2_I420(picture, rc, canvas)) {
                Site(__func__).Error("CVideoProcess::Blend_xYUV_2_I420 failed!");
                return false;
            }
        }
        return true;
    }

private:
    TraceSite Site(const char* szOperation) const { return {m_pOwner, m_szClass, szOperation}; }

    const void* const m_pOwner;
    const char* const m_szClass;
    std::map<uint32_t, Desc> m_mapPictures;
};

} // namespace vantu
