// The body of every YUV shader: limited-range BT.601. The including file defines READ_YUV in terms of uv.
SamplerState samplerstate : register(s0);

float4 main(float2 uv : TEXCOORD) : SV_TARGET
{
    float3 yuv = READ_YUV - float3(0.0625, 0.5, 0.5);
    return float4(dot(yuv, float3(1.164, 0.0, 1.596)),
                  dot(yuv, float3(1.164, -0.392, -0.813)),
                  dot(yuv, float3(1.164, 2.017, 0.0)),
                  1.0);
}
