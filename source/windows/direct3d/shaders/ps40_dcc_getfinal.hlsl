// Pass 3: the doubled luma. A pixel between two source texels is interpolated along the clearly smoother axis; the
// cases "between two columns" and "between two rows" are mirror images and share their code.
#include "dcc.hlsli"

Texture2D TexDst : register(t0);

#define TAP(a, b) TexDst.Sample(samplerState, centre + along * (a) + across * (b))

float4 main(float2 uv : TEXCOORD) : SV_TARGET
{
    float2 position = uv * Param.xy;
    float2 texel = floor(position);
    float oddColumn = (float)(position.x - texel.x > 0.5);
    float oddRow = (float)(position.y - texel.y > 0.5);
    float2 centre = (texel + 0.5) * Param.zw;
    float2 along = float2(oddColumn, 1.0 - oddColumn) * Param.zw;
    float2 across = float2(1.0 - oddColumn, oddColumn) * Param.zw;

    float4 here = TAP(0.0, 0.0);
    float4 ahead = TAP(1.0, 0.0);
    float4 beside = TAP(0.0, -1.0);
    float4 common = here + ahead + beside + TAP(-1.0, 0.0);
    float4 crossOfFive = common + TAP(0.0, 1.0);
    float4 blockOfEight = common + TAP(2.0, 0.0) + TAP(-1.0, -1.0) + TAP(1.0, -1.0) + TAP(2.0, -1.0);
    float changeAlong = lerp(crossOfFive.b, crossOfFive.a, oddColumn);
    float changeAcross = lerp(blockOfEight.a, blockOfEight.b, oddColumn);

    // Both tests compare the mean differences by the factor 1.15: 0.71875 is 1.15 * 5 / 8 and 1.84 is 1.15 * 8 / 5.
    float meanAlong = (here.r + ahead.r) * 0.5;
    float meanAcross = (here.g + beside.g) * 0.5;
    float between = (meanAlong + meanAcross) * 0.5;
    between = CHOOSE(changeAlong > 0.71875 * changeAcross, meanAcross, between);
    between = CHOOSE(changeAcross > 1.84 * changeAlong, meanAlong, between);

    float known = lerp(here.r, here.g, oddColumn);
    return float4(lerp(known, between, abs(oddColumn - oddRow)), 1.0, 1.0, 1.0);
}
