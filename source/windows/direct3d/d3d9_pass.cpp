/*
 * Draws one textured rectangle as a strip of two triangles, through a pixel shader or the
 * fixed-function stage. Both DrawPass overloads go through DrawPassOf, which sets up shader,
 * blending and textures, draws and then unbinds, stopping at the first failure. CPassCheck traces
 * that failure in the manner the pass asks for. The vertices come from CalcQuadVertices, either
 * passed along with the draw or copied by Write into a buffer that Create must have made first.
 */
#include "windows/direct3d/d3d9_pass.h"

#include <algorithm>
#include <cstring>

namespace vantu {
namespace {

// The member order is the one that Direct3D prescribes for kVertexFormat: position, rhw, diffuse
// colour, texture coordinates. Change both together, as sizeof(Vertex) is also the stride of
// either draw.
struct Vertex
{
    float x;
    float y;
    float z;
    float rhw;
    D3DCOLOR color;
    PointF texcoords[3];
};

using QuadVertices = std::array<Vertex, 4>;

constexpr DWORD kVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX3;
constexpr UINT kTrianglesInQuad = 2;
constexpr size_t kFloatsInRegister = 4;

// Direct3D 9 puts pixel centres on whole coordinates.
constexpr float kHalfPixel = 0.5f;

// Every quad lies at the same depth; depth testing is off.
constexpr float kQuadDepth = 0.5f;
// Interpolation is perspective-correct, so the texture stays undistorted only because all four
// corners share one value.
constexpr float kQuadRhw = 2.0f;

// Traces the failed calls of one pass.
class CPassCheck
{
public:
    CPassCheck(const COperationTrace& trace, PassCallTrace how) : m_trace(trace), m_how(how) {}

    // The default argument records where the check is written. Inside a set lambda that is the
    // lambda's own line, so every state set through it is traced with the same line.
    bool operator()(HRESULT hr, const char* szCall, std::source_location where = std::source_location::current()) const
    {
        return m_how != PassCallTrace::kByName ? CheckAtLine(m_trace, hr, where) : m_trace.Check(hr, szCall);
    }
    // For the guarded draw.
    bool operator()(const CallResult& result, const char* szGuard, const char* szCall,
                    std::source_location where = std::source_location::current()) const
    {
        return m_how == PassCallTrace::kByLine ? CheckAtLine(m_trace, result.hr, where)
                                               : m_trace.Check(result, szGuard, szCall);
    }

private:
    // Held by reference, so a check must not outlive the trace; DrawPassOf keeps it for one pass
    // only.
    const COperationTrace& m_trace;
    PassCallTrace m_how;
};

// Culling is off, so a mirrored quad needs no care.
QuadVertices CalcQuadVertices(const D3d9Quad& quad)
{
    const Corners positions = RectToPositions(quad.destination);
    // Repeats alpha in all four bytes, as premultiplied colour needs: 128 gives 0x80808080, which
    // halves red, green, blue and alpha alike.
    const D3DCOLOR color = quad.alpha * 0x01010101U;
    QuadVertices vertices;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const PointF uv = quad.texcoords[i];
        // The shift lines texels up with pixels: a destination from 0 to 100 becomes -0.5 to 99.5,
        // so at 1:1 scale each pixel centre samples a texel centre. Each coordinate set gets the
        // same uv, because every stage reads its own set.
        vertices[i] = {
            positions[i].x - kHalfPixel, positions[i].y - kHalfPixel, kQuadDepth, kQuadRhw, color, {uv, uv, uv}};
    }
    return vertices;
}

bool BindShader(const CD3d9Device& device, const D3d9Pass& pass, const CPassCheck& check)
{
    // Stage 0 multiplies the colour by the diffuse colour by default, but takes alpha from the
    // texture alone. Without these states a fading quad would keep its full alpha.
    if (!pass.pShader) {
        const auto set = [&](D3DTEXTURESTAGESTATETYPE state, DWORD dwValue) {
            return check(device->SetTextureStageState(0, state, dwValue), "SetTextureStageState");
        };
        return set(D3DTSS_ALPHAARG1, D3DTA_TEXTURE) && set(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE) &&
               set(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }

    // Counts whole registers: 8 floats fill two, and a remainder of fewer than four is not sent.
    // With no constants the call is skipped.
    const UINT uRegisters = UINT(pass.constants.size() / kFloatsInRegister);
    return check(device->SetPixelShader(pass.pShader), "SetPixelShader") &&
           (uRegisters == 0 ||
            check(device->SetPixelShaderConstantF(0, pass.constants.data(), uRegisters), "SetPixelShaderConstantF"));
}

bool SetBlending(const CD3d9Device& device, bool bBlend, const CPassCheck& check)
{
    const auto set = [&](D3DRENDERSTATETYPE state, DWORD dwValue) {
        return check(device->SetRenderState(state, dwValue), "SetRenderState");
    };
    // The source is added as it is, since its colour already contains alpha: 128 with alpha 128
    // over 200 gives 128 + 200 * 127 / 255, about 228. The factors are left alone when blending is
    // off, as they have no effect then.
    return set(D3DRS_ALPHABLENDENABLE, bBlend) &&
           (!bBlend || (set(D3DRS_SRCBLEND, D3DBLEND_ONE) && set(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)));
}

bool BindTextures(const CD3d9Device& device, const D3d9Pass& pass, const CPassCheck& check)
{
    // Ends at the first null texture, so planes must fill the array from the front without gaps.
    // Unbind walks it by the same rule.
    for (DWORD dwStage = 0; dwStage < pass.textures.size() && pass.textures[dwStage]; ++dwStage) {
        const auto set = [&](D3DSAMPLERSTATETYPE state, DWORD dwValue) {
            return check(device->SetSamplerState(dwStage, state, dwValue), "SetSamplerState");
        };
        // Clamping keeps linear filtering at the border from mixing in texels of the opposite
        // edge.
        if (!check(device->SetTexture(dwStage, pass.textures[dwStage]), "SetTexture") ||
            !set(D3DSAMP_MAGFILTER, pass.filter) || !set(D3DSAMP_MINFILTER, pass.filter) ||
            !set(D3DSAMP_MIPFILTER, pass.filter) || !set(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP) ||
            !set(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP))
            return false;
    }
    return true;
}

bool DrawQuad(const CD3d9Device& device, const D3d9Quad& quad, const CPassCheck& check)
{
    // A local array is enough, because DrawPrimitiveUP has finished with the vertices when it
    // returns.
    const QuadVertices vertices = CalcQuadVertices(quad);
    const auto draw = [&] {
        return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, kTrianglesInQuad, vertices.data(), sizeof(Vertex));
    };
    return check(device->SetFVF(kVertexFormat), "SetFVF") &&
           check(SafeCall(draw), "SafeDrawPrimitiveUP", "SafeDrawPrimitiveUP");
}

bool DrawQuad(const CD3d9Device& device, const CD3d9QuadBuffer& quad, const CPassCheck& check)
{
    const auto draw = [&] { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, kTrianglesInQuad); };
    // The stream is set for each draw, since DrawPrimitiveUP in another pass leaves stream 0
    // empty.
    return check(device->SetStreamSource(0, quad.Get(), 0, sizeof(Vertex)), "SetStreamSource") &&
           check(device->SetFVF(kVertexFormat), "SetFVF") &&
           check(SafeCall(draw), "SafeDrawPrimitive", "DrawPrimitive");
}

// A texture left bound stays referenced by the device and would be in the way if a later pass
// rendered into it.
bool Unbind(const CD3d9Device& device, const D3d9Pass& pass, const CPassCheck& check)
{
    for (DWORD dwStage = 0; dwStage < pass.textures.size() && pass.textures[dwStage]; ++dwStage) {
        if (!check(device->SetTexture(dwStage, nullptr), "SetTexture"))
            return false;
    }
    return !pass.pShader || check(device->SetPixelShader(nullptr), "SetPixelShader");
}

// Quad is either D3d9Quad or CD3d9QuadBuffer and merely selects the DrawQuad overload; the other
// steps are shared.
template <class Quad>
bool DrawPassOf(const CD3d9Device& device, const D3d9Pass& pass, const Quad& quad, const COperationTrace& trace)
{
    const CPassCheck check(trace, pass.callTrace);
    return BindShader(device, pass, check) && SetBlending(device, pass.bBlend, check) &&
           BindTextures(device, pass, check) && DrawQuad(device, quad, check) && Unbind(device, pass, check);
}

} // namespace

// Any success code counts as success, S_FALSE included. The class and operation come from the
// trace, the line from the caller.
bool CheckAtLine(const COperationTrace& trace, HRESULT hr, std::source_location where)
{
    const TraceSite site = trace.Site();
    if (FAILED(hr)) {
        TraceObj(kTraceError, site.pObject, "%s::%s line: %d, errorcode=0x%x", site.szClass, site.szOperation,
                 int(where.line()), TraceCode(hr));
    }
    return SUCCEEDED(hr);
}

bool CD3d9QuadBuffer::Create(const CD3d9Device& device, const COperationTrace& trace, const char* szCall)
{
    // 9Ex devices have no managed pool, but their default pool outlives a reset. On a plain device
    // only the managed pool does, as default-pool resources must be released first.
    const D3DPOOL pool = device.IsEx() ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    const CallResult result = SafeCall([&, ppVB = m_pVB.Put()] {
        return device->CreateVertexBuffer(sizeof(QuadVertices), D3DUSAGE_WRITEONLY, kVertexFormat, pool, ppVB, nullptr);
    });
    return trace.Check(result, "SafeCreateVertexBuffer", szCall);
}

bool CD3d9QuadBuffer::Write(const D3d9Quad& quad, const COperationTrace& trace)
{
    const QuadVertices vertices = CalcQuadVertices(quad);
    // The copy is inside the guarded call too, so a fault while writing to the driver's memory is
    // caught as well.
    const auto lockAndCopy = [&] {
        void* pLocked = nullptr;
        const HRESULT hr = m_pVB->Lock(0, sizeof(vertices), &pLocked, 0);
        if (SUCCEEDED(hr))
            std::memcpy(pLocked, &vertices, sizeof(vertices));
        return hr;
    };
    // Unlock runs only after a lock that succeeded.
    return trace.Check(SafeCall(lockAndCopy), "SafeLock", "m_pVB->Lock") &&
           trace.Check(SafeCall([&] { return m_pVB->Unlock(); }), "SafeUnlock", "m_pVB->Unlock");
}

bool DrawPass(const CD3d9Device& device, const D3d9Pass& pass, const D3d9Quad& quad, const COperationTrace& trace)
{
    return DrawPassOf(device, pass, quad, trace);
}

bool DrawPass(const CD3d9Device& device, const D3d9Pass& pass, const CD3d9QuadBuffer& quad,
              const COperationTrace& trace)
{
    return DrawPassOf(device, pass, quad, trace);
}

} // namespace vantu
