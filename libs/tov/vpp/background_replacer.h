#pragma once

#include "tov/picture/geometry.h"
#include "tov/vpp/colour_key.h"

namespace vantu::codec {

// The virtual background: replaces a backdrop of one colour by a picture.
class CBackgroundReplacer
{
public:
    tovResult SetBackground(const Picture& background);
    void SetStatistics(const tovBgStatInfo& statistics);
    void SetRotation(tovRotation rotation) { m_rotation = rotation; }

    // Measures the backdrop of a planar RGB picture, at the sample's point or automatically. Changes no setting.
    tovResult Sample(const Picture& picture, bool bAutomatic, tovBgSample& sample);

    tovResult Replace(const Picture& camera, const Picture& destination);

private:
    void FollowBackdrop(const Picture& frame);
    std::optional<Picture> FitBackground(int width, int height);
    std::optional<Plane> CutMatte(const Picture& frame);

    tovRotation m_rotation = kTovRotate0;
    std::optional<CColourKey> m_key;
    bool m_bKeyGiven = false;
    int m_nFramesUntilSearch = 0;

    std::optional<Picture> m_background; // in m_backgroundMemory
    std::optional<Picture> m_fitted;     // the background at the size of the last frame, in m_fittedMemory

    CConverter m_converter;
    CUprightConverter m_upright;
    CScaler m_scaler;
    CPictureBuffer m_backgroundMemory;
    CPictureBuffer m_fittedMemory;
    CPictureBuffer m_roughMatte;
    CPictureBuffer m_chromaMatte;
    CPictureBuffer m_lumaMatte;
};

} // namespace vantu::codec
