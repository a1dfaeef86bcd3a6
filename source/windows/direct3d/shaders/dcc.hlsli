// What the three passes of the directional cubic luma doubling share. They choose by arithmetic instead of branching.
cbuffer cbParam : register(b0)
{
    float4 Param; // (width, height, 1 / width, 1 / height) of the source luma
};

SamplerState samplerState : register(s8);

#define AT(tex, x, y) tex.Sample(samplerState, uv + float2(x, y) * Param.zw)
#define CHOOSE(condition, ifTrue, ifFalse) lerp(ifFalse, ifTrue, (float)(condition))
