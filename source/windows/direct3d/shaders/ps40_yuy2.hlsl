// The rows are held twice: as R8G8 pixels for luma and as B8G8R8A8 pixel pairs (Y0 U Y1 V) for chroma.
Texture2D TexY : register(t0);
Texture2D TexUV : register(t1);

#define READ_YUV float3(TexY.Sample(samplerstate, uv).r, TexUV.Sample(samplerstate, uv).ga)
#include "yuv.hlsli"
