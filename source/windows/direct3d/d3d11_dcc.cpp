/*
 * Doubles a frame's luma in three GPU passes, then draws the frame from the result with the badge
 * on top. The textures come first at creation, because the pass constants are computed from the
 * size of the first target. Draw runs the passes when the stale flag is set and otherwise reuses
 * what the last target still holds. The passes borrow the context that the caller draws with, so
 * its output state is saved before them and put back before the frame is composed.
 */
#include "windows/direct3d/d3d11_dcc.h"

namespace vantu {
namespace {

// Puts the target, viewport, scissor rectangle and vertex shader back when the passes are done.
class CKeptOutputState
{
public:
    explicit CKeptOutputState(const CD3d11Device& device) : m_device(device)
    {
        UINT uCount = 1;
        device.Context()->OMGetRenderTargets(1, m_pTarget.Put(), nullptr);
        device.Context()->RSGetViewports(&uCount, &m_viewport);
        // The count is both input and output: RSGetViewports has replaced it with the number it
        // found, so it is set again.
        uCount = 1;
        device.Context()->RSGetScissorRects(&uCount, &m_scissor);
    }

    ~CKeptOutputState()
    {
        // Binding the old target also takes the last pass's target off the output, without which
        // Draw could not sample it. The vertex shader is not saved but set to the main one, so
        // that is what callers must be drawing with.
        ID3D11RenderTargetView* const pTarget = m_pTarget.Get();
        m_device.Context()->OMSetRenderTargets(1, &pTarget, nullptr);
        m_device.Context()->RSSetViewports(1, &m_viewport);
        m_device.Context()->RSSetScissorRects(1, &m_scissor);
        m_device.Context()->VSSetShader(m_device.Shaders().MainVertexShader(), nullptr, 0);
    }

private:
    const CD3d11Device& m_device;
    ComPtr<ID3D11RenderTargetView> m_pTarget;
    D3D11_VIEWPORT m_viewport{};
    D3D11_RECT m_scissor{};
};

} // namespace

bool CD3d11Dcc::Create(const CD3d11Device& device, VantuSize luma, const DccMarkArt& art, const COperationTrace& trace)
{
    return CreateTextures(device, luma, art, trace) &&
           trace.SubStep(CreatePassBuffers(device, device.Owner()("CreateVertexDcc"), "CreateBuffer", "CreateBuffer"),
                         "CreateVertexDcc");
}

bool CD3d11Dcc::CreateTextures(const CD3d11Device& device, VantuSize luma, const DccMarkArt& art,
                               const COperationTrace& trace)
{
    // This also sets the stale flag again, so new targets are filled before they are first shown.
    Free(trace.QualifiedName().c_str());
    const auto createTarget = [&](size_t pass, VantuSize size) {
        return m_targets[pass].Create(device, size, DXGI_FORMAT_B8G8R8A8_UNORM, D3d11TextureUse::kTarget, trace);
    };
    // For 1920x1080 luma, the first two targets are 1920x1080 and the last is 3840x2160.
    if (!createTarget(0, luma) || !createTarget(1, luma) || !createTarget(2, {2 * luma.width, 2 * luma.height}))
        return false;

    // The badge texture comes last because operator bool tests it: true implies that all three
    // targets exist, but says nothing about the buffers.
    const VantuSize size = art.Size();
    const std::vector<uint32_t> texels = art.Texels(size);
    const D3D11_SUBRESOURCE_DATA content{texels.data(), UINT(size.width * sizeof(uint32_t))};
    return m_mark.Create(device, size, DXGI_FORMAT_B8G8R8A8_UNORM, D3d11TextureUse::kFixed, trace, &content);
}

bool CD3d11Dcc::CreatePassBuffers(const CD3d11Device& device, const COperationTrace& trace, const char* szQuadCall,
                                  const char* szConstantsCall)
{
    // LumaSize reads the first target, so CreateTextures must have succeeded before.
    const std::array<float, 4> constants = DccConstants(LumaSize());
    return m_passQuad.Create(device, trace, szQuadCall) &&
           m_constants.Write(device, std::as_bytes(std::span(constants)), trace, szConstantsCall);
}

bool CD3d11Dcc::CreateMarkBuffers(const CD3d11Device& device, const COperationTrace& trace, const char* szCall)
{
    return m_markQuad.Create(device, trace, szCall);
}

bool CD3d11Dcc::PlaceMark(const CD3d11Device& device, const RectF& destination, const Xform& xform)
{
    return m_markQuad.Set(device, DccMarkRect(destination), CalcTexcoords({0, 0, 1, 1}, {1, 1}, xform), UINT8_MAX,
                          "CreateVertexMark", "CreateBuffer for mark");
}

void CD3d11Dcc::Draw(const CD3d11Device& device, const CD3d11Planes& planes, const CD3d11Quad& quad)
{
    D3d11Pass composition = planes.Pass();
    if (std::exchange(m_bStale, false))
        RunPasses(device, composition.views[0]);

    // The passes above needed the original luma; now the doubled one takes its slot in this local
    // copy, while the other views stay as planes gave them.
    composition.views[0] = m_targets.back().View();
    device.Draw(composition, quad);
    device.Draw({D3d11Shader::kRGB, {m_mark.View()}}, m_markQuad);
}

void CD3d11Dcc::RunPasses(const CD3d11Device& device, ID3D11ShaderResourceView* pLuma) const
{
    const CKeptOutputState kept(device);
    ID3D11DeviceContext* const pContext = device.Context();
    pContext->VSSetShader(device.Shaders().DccVertexShader(), nullptr, 0);

    // The output is switched before device.Draw binds the views, since the previous pass's target
    // must leave the output before it can be read. Unlike BindTarget, this leaves the canvas
    // constants alone, so they still fit the caller's target afterwards.
    const auto run = [&](const CD3d11Texture& target, D3d11Shader shader, decltype(D3d11Pass::views) views) {
        ID3D11RenderTargetView* const pView = target.TargetView();
        const VantuSize size = target.Size();
        const D3D11_VIEWPORT viewport{0, 0, float(size.width), float(size.height), 0, 1};
        const D3D11_RECT scissor{0, 0, size.width, size.height};
        pContext->OMSetRenderTargets(1, &pView, nullptr);
        pContext->RSSetViewports(1, &viewport);
        pContext->RSSetScissorRects(1, &scissor);
        device.Draw({shader, views, false, m_constants.Get()}, m_passQuad);
    };
    // The order is fixed: the second pass reads the first one's target beside the luma, and the
    // third reads the second's.
    run(m_targets[0], D3d11Shader::kDccGetDiff, {pLuma});
    run(m_targets[1], D3d11Shader::kDccGetHalf, {pLuma, m_targets[0].View()});
    run(m_targets[2], D3d11Shader::kDccGetFinal, {m_targets[1].View()});
}

} // namespace vantu
