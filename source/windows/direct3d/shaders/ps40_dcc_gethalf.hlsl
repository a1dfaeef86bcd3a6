// Pass 2: the value half a texel down and to the right, by a cubic along the clearly smoother diagonal if there is one.
// Writes (luma, that value, vertical difference, horizontal difference).
#include "dcc.hlsli"

Texture2D TexY : register(t0);
Texture2D TexDiff : register(t1);

float4 main(float2 uv : TEXCOORD) : SV_TARGET
{
    float4 sums = AT(TexDiff, -1, -1) + AT(TexDiff, 0, -1) + AT(TexDiff, 1, -1) +
                  AT(TexDiff, -1, 0) + AT(TexDiff, 0, 0) + AT(TexDiff, 1, 0) +
                  AT(TexDiff, -1, 1) + AT(TexDiff, 0, 1) + AT(TexDiff, 1, 1);
    float here = AT(TexY, 0, 0).r;
    float fallingPair = here + AT(TexY, 1, 1).r;
    float risingPair = AT(TexY, 1, 0).r + AT(TexY, 0, 1).r;
    float falling = (9.0 * fallingPair - AT(TexY, -1, -1).r - AT(TexY, 2, 2).r) / 16.0;
    float rising = (9.0 * risingPair - AT(TexY, 2, -1).r - AT(TexY, -1, 2).r) / 16.0;

    float value = (fallingPair + risingPair) / 4.0;
    value = CHOOSE(sums.r > 1.15 * sums.b, falling, value);
    value = CHOOSE(sums.b > 1.15 * sums.r, rising, value);
    return float4(here, value, AT(TexDiff, 0, 0).ga);
}
