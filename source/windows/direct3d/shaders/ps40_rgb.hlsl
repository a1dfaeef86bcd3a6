// The texel faded by the vertex colour.
Texture2D Tex : register(t0);
SamplerState samplerstate : register(s0);

float4 main(float2 uv : TEXCOORD, float4 color : COLOR) : SV_TARGET
{
    return Tex.Sample(samplerstate, uv) * color;
}
