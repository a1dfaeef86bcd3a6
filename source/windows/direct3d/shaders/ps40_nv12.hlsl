// Luma in an R8 texture, chroma pairs in an R8G8 texture.
Texture2D TexY : register(t0);
Texture2D TexUV : register(t1);

#define READ_YUV float3(TexY.Sample(samplerstate, uv).r, TexUV.Sample(samplerstate, uv).rg)
#include "yuv.hlsli"
