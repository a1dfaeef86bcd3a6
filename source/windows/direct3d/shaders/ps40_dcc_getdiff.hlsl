// Pass 1: each texel's differences along the rising diagonal, the vertical, the falling diagonal and the horizontal.
#include "dcc.hlsli"

Texture2D TexY : register(t0);

float4 main(float2 uv : TEXCOORD) : SV_TARGET
{
    float here = AT(TexY, 0, 0).r;
    float right = AT(TexY, 1, 0).r;
    float below = AT(TexY, 0, 1).r;
    float diagonal = AT(TexY, 1, 1).r;
    return abs(float4(right - below, here - below, here - diagonal, here - right));
}
