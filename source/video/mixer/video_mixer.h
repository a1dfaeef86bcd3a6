#pragma once

#include "core/component.h"
#include "core/frames/output.h"
#include "video/frame_maker.h"
#include "video/frame_straightener.h"
#include "video/mixer/mixer_layers.h"
#include "video/overlay_pictures.h"
#include "video/paced_thread.h"

#include <memory>

namespace vantu {

// At each tick its thread draws a new mix if anything has changed, and otherwise repeats the last one.
class CVideoMixer final : public CComponent<IVideoMixer, CVideoOutputPort>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IVideoFrameAllocator* pAllocator, IVideoMixer** ppOut);
    ~CVideoMixer() override;
    // Before the mixer is shared, and so without the lock.
    [[nodiscard]] bool Init(IVideoFrameAllocator* pAllocator) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    KvResult Start() override { return m_thread.Start(); }
    KvResult Stop() override { return m_thread.Stop(); }
    KvResult AddPicture(uint32_t ulId, const MixerPicDesc* pPicDesc) override;
    KvResult DelPicture(uint32_t ulId) override;
    KvResult GetPicture(uint32_t ulId, MixerPicDesc* pPicDesc) override;
    KvResult SetBackground(const uint8_t* pbgData, uint32_t ulbgWidth, uint32_t ulbgHeight) override;
    KvResult SetFrameRate(uint32_t ulFramePerSec) override;
    KvResult CreateInputPort(IVideoMixerInputPort** ppInputPort) override;

    // Draws one mix on the calling thread; null after a failure.
    RefPtr<IVideoFrame> DoMix();

private:
    static constexpr const char* kClass = "CVideoMixer";

    TraceSite Site(const char* szOperation) const { return {this, kClass, szOperation}; }
    [[nodiscard]] bool Tick();
    std::optional<BlankFrame> GetBGFrame(std::span<const MixerLayer> layers) VANTU_REQUIRES(m_csScene);
    [[nodiscard]] bool DrawLayer(const MixerLayer& layer, const PictureView& canvas) VANTU_REQUIRES(m_csScene);

    const std::shared_ptr<CMixerLayers> m_pLayers = std::make_shared<CMixerLayers>(this);

    // Guards what follows. It is held while drawing, so the host may free a picture as soon as it has been replaced.
    CCriticalSection m_csScene;
    const uint8_t* m_pbgData VANTU_GUARDED_BY(m_csScene) = nullptr;
    VideoSize m_bgSize VANTU_GUARDED_BY(m_csScene){};
    COverlayPictures<MixerPicDesc> m_pictures VANTU_GUARDED_BY(m_csScene){this, kClass};
    CFrameMaker m_frames VANTU_GUARDED_BY(m_csScene){CFrameMaker::Wording::kSize};
    CVideoProcess m_process VANTU_GUARDED_BY(m_csScene);
    CFrameStraightener m_straightener VANTU_GUARDED_BY(m_csScene){this, kClass, m_process};

    RefPtr<IVideoFrame> m_pLastMix; // The thread's own.
    CPacedThread m_thread{this, kClass, [this] { return Tick(); }};
};

} // namespace vantu
