#pragma once

#include "tov/vpp/background_replacer.h"
#include "tov/vpp/blender.h"
#include "tov/vpp/cubic_doubler.h"
#include "tov/vpp/skin_smoother.h"

namespace vantu::codec {

// The pre-processor: checks the caller's records and hands them to the tool for the method.
class CVpp final : public tovIVpp
{
public:
    tovResult Init(const tovVppConfig* pConfig, uint32_t ulReserved) override;
    void Uninit() override;
    tovResult Transform(uint32_t ulMethod, const tovPic* pSource, const tovPic* pDestination) override;
    tovResult Set(uint32_t ulMethodOption, const void* pValue) override;
    tovResult Get(uint32_t ulMethodOption, void* pValue) override;

private:
    // Everything that exists between Init and Uninit. A tool takes memory only once it is used.
    struct State
    {
        tovRotation rotation = kTovRotate0;
        const tovGltPlatform* pPlatform = nullptr;
        bool bUsePlatform = true;

        CConverter converter;
        CScaler scaler;
        CBlender blender;
        CCubicDoubler doubler;
        CSkinSmoother smoother;
        CBackgroundReplacer background;
    };

    tovResult Dispatch(uint32_t ulMethod, const tovPic& sourcePic, const Picture& source, const Picture& destination);
    tovResult Blend(const tovPic& sourcePic, Picture overlay, const Picture& canvas);
    tovResult UpsampleChroma(const Picture& source, const Picture& destination);
    tovResult SetBackgroundOption(uint32_t ulOption, const void* pValue);
    tovResult SetBackgroundPicture(uint32_t ulOption, const tovPic& pic);

    std::optional<State> m_state;
};

} // namespace vantu::codec
