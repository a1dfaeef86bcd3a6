// Covers the whole target. The colour is passed on so that the inputs keep the registers of the one input layout.
void main(float4 corner : POSITION, float4 color : COLOR, float2 uv : TEXCOORD,
          out float2 outUv : TEXCOORD, out float4 outColor : COLOR, out float4 outPosition : SV_POSITION)
{
    outUv = uv;
    outColor = color;
    outPosition = corner;
}
