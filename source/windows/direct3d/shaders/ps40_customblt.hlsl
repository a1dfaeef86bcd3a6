// A normalised, separable cubic resampler (Keys, a = -0.5) whose support widens with the reduction, for shared text.
cbuffer cbParam : register(b0)
{
    float4 Param;  // (source width, source height, destination width, destination height)
    float4 Param2; // (texture width, texture height, source x, source y)
};

Texture2D Tex : register(t0);

float4 main(float2 uv : TEXCOORD) : SV_TARGET
{
    float2 scale = Param.xy / Param.zw;
    float2 support = max(scale, float2(1.0, 1.0));
    float2 pixel = floor((uv * Param2.xy - Param2.zw) / scale) + 0.5;
    float2 centre = pixel * scale;
    float2 first = clamp(-floor(1.5 * support - centre), float2(0.0, 0.0), Param.xy);
    float2 end = clamp(floor(centre + 1.5 * support), float2(0.0, 0.0), Param.xy);

    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (float y = first.y; y < end.y; y += 1.0) {
        for (float x = first.x; x < end.x; x += 1.0) {
            float2 texel = float2(x, y);
            float2 t = min(abs(texel + 0.5 - centre) / (0.75 * support), float2(2.0, 2.0));
            float2 inner = (1.5 * t - 2.5) * t * t + 1.0;
            float2 outer = ((2.5 - 0.5 * t) * t - 4.0) * t + 2.0;
            float2 weight = lerp(inner, outer, floor(min(t, float2(1.0, 1.0))));
            sum += float4(Tex.Load(int3(texel + Param2.zw, 0)).rgb, 1.0) * (weight.x * weight.y);
        }
    }
    return float4(saturate(sum.rgb / sum.a), 1.0);
}
