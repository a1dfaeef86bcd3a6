#pragma once

#include "veneer/unit.h"

#include <map>

namespace vantu {

// Keeps a mixer's ports by the host's ids, and turns the host's fractions of the background into pixels and back.
class CVeneer_VideoMixer_Unit final : public CUnit<CVeneer_VideoSharedData, IVideoMixer>
{
public:
    struct Edges
    {
        float fLeft;
        float fTop;
        float fRight;
        float fBottom;
    };

    // Null ones are skipped.
    struct EdgesOut
    {
        float* pfLeft;
        float* pfTop;
        float* pfRight;
        float* pfBottom;
    };

    explicit CVeneer_VideoMixer_Unit(SharedData& shared) : CUnit(shared, "CVeneer_VideoMixer_Unit") {}
    [[nodiscard]] KvResult Init();
    void Uninit();

    [[nodiscard]] KvResult SetBackground(const uint8_t* pbgData, uint32_t ulbgWidth, uint32_t ulbgHeight);
    [[nodiscard]] KvResult AddPicture(uint32_t ulId, const uint8_t* pPicData, VideoSize size, Edges edges);
    [[nodiscard]] KvResult GetPicture(uint32_t ulId, const uint8_t** ppPicData, uint32_t* pulWidth, uint32_t* pulHeight,
                                      EdgesOut edges);

    [[nodiscard]] KvResult AddInputPort(uint32_t ulInputPortId);
    [[nodiscard]] KvResult DelInputPort(uint32_t ulInputPortId);
    [[nodiscard]] KvResult InputPort_Set(uint32_t ulInputPortId, bool bShow, Edges edges);
    [[nodiscard]] KvResult InputPort_Get(uint32_t ulInputPortId, bool* pbShow, EdgesOut edges);
    [[nodiscard]] KvResult InputPort_ClearFrame(uint32_t ulInputPortId);
    // Borrowed; null, traced, for an unknown id.
    IVideoInput* GetInputById(uint32_t ulInputPortId) const { return FindPort("GetInputById", ulInputPortId); }

private:
    IVideoMixerInputPort* FindPort(const char* szOperation, uint32_t ulInputPortId) const;

    VideoSize m_background{};
    std::map<uint32_t, RefPtr<IVideoMixerInputPort>> m_mapInputPorts;
};

} // namespace vantu
