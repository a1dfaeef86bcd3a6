// A normalised, separable cubic resampler (Keys, a = -0.5) whose support widens with the reduction, for shared text.
//
// Wine's compiler writes loops that never end, so the twelve by twelve texels that a reduction by four needs are
// spelled out, and branches skip those that a smaller one does not.
cbuffer cbParam : register(b0)
{
    float4 Param;  // (source width, source height, destination width, destination height)
    float4 Param2; // (texture width, texture height, source x, source y)
};

Texture2D Tex : register(t0);

// The weights of four texels in a row or column, the first of them n texels into the support.
#define WEIGH(weights, axis, n)                                                                        \
    texels = first.axis + n + float4(0.0, 1.0, 2.0, 3.0);                                              \
    t = min(abs(texels + 0.5 - centre.axis) / (0.75 * support.axis), 2.0);                             \
    float4 weights = saturate(end.axis - texels) * lerp((1.5 * t - 2.5) * t * t + 1.0,                 \
                                                        ((2.5 - 0.5 * t) * t - 4.0) * t + 2.0, floor(min(t, 1.0)));

#define ADD_FOUR(weights)                                                                              \
    row += Tex.Load(at) * weights.x; at += right; row += Tex.Load(at) * weights.y; at += right;        \
    row += Tex.Load(at) * weights.z; at += right; row += Tex.Load(at) * weights.w; at += right;

#define ADD_ROW(n, weight)                                                                             \
    if (count.y > n) {                                                                                 \
        at = start;                                                                                    \
        row = 0.0;                                                                                     \
        ADD_FOUR(x0)                                                                                   \
        if (count.x > 4.0) { ADD_FOUR(x4) }                                                            \
        if (count.x > 8.0) { ADD_FOUR(x8) }                                                            \
        sum += row * weight;                                                                           \
        start += down;                                                                                 \
    }

float4 main(float2 uv : TEXCOORD) : SV_TARGET
{
    float2 scale = Param.xy / Param.zw;
    float2 support = clamp(scale, 1.0, 4.0);
    float2 pixel = floor((uv * Param2.xy - Param2.zw) / scale) + 0.5;
    float2 centre = pixel * scale;

    // At scales such as 1.5 the support ends exactly between two texels; the slack keeps rounding from deciding that.
    float2 radius = 1.5 * support + 0.001;
    float2 first = max(-floor(radius - centre), 0.0);
    float2 end = min(floor(centre + radius), Param.xy);
    float2 count = end - first;

    float4 texels, t;
    WEIGH(x0, x, 0.0) WEIGH(x4, x, 4.0) WEIGH(x8, x, 8.0)
    WEIGH(y0, y, 0.0) WEIGH(y4, y, 4.0) WEIGH(y8, y, 8.0)

    int3 right = int3(1, 0, 0), down = int3(0, 1, 0);
    int3 start = int3(first + Param2.zw, 0), at;
    float4 sum = 0.0, row;
    ADD_ROW(0.0, y0.x) ADD_ROW(1.0, y0.y) ADD_ROW(2.0, y0.z) ADD_ROW(3.0, y0.w)
    ADD_ROW(4.0, y4.x) ADD_ROW(5.0, y4.y) ADD_ROW(6.0, y4.z) ADD_ROW(7.0, y4.w)
    ADD_ROW(8.0, y8.x) ADD_ROW(9.0, y8.y) ADD_ROW(10.0, y8.z) ADD_ROW(11.0, y8.w)

    float4 one = 1.0;
    return float4(saturate(sum.rgb / (dot(x0 + x4 + x8, one) * dot(y0 + y4 + y8, one))), 1.0);
}
