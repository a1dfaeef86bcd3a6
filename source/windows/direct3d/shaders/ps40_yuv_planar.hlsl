Texture2D TexY : register(t0);
Texture2D TexU : register(t1);
Texture2D TexV : register(t2);

#define READ_YUV float3(TexY.Sample(samplerstate, uv).r, TexU.Sample(samplerstate, uv).r, TexV.Sample(samplerstate, uv).r)
#include "yuv.hlsli"
