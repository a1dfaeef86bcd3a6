// The rows are held twice: as R8G8 pixels for luma and as B8G8R8A8 pixel pairs (U Y0 V Y1) for chroma.
Texture2D TexY : register(t0);
Texture2D TexUV : register(t1);

#define READ_YUV float3(TexY.Sample(samplerstate, uv).g, TexUV.Sample(samplerstate, uv).br)
#include "yuv.hlsli"
