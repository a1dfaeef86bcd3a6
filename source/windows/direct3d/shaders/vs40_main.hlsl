// Places the unit quad on a rectangle of the target, given in pixels with y growing downwards.
cbuffer cbCanvasInfo : register(b0)
{
    float2 sizeCanvas;
};

cbuffer cbPicInfo : register(b1)
{
    float2 posPic;
    float2 sizePic;
};

// Drivers match the stages by register, and the compiler gives no register to an input that a pixel shader leaves
// unread. So the outputs stand in the order of how widely they are read.
void main(float4 corner : POSITION, float4 color : COLOR, float2 uv : TEXCOORD,
          out float2 outUv : TEXCOORD, out float4 outColor : COLOR, out float4 outPosition : SV_POSITION)
{
    float2 pixel = float2(corner.x + 1.0, 1.0 - corner.y) * sizePic * 0.5 + posPic;
    float2 clipped = pixel / sizeCanvas * 2.0 - 1.0;
    outUv = uv;
    outColor = color;
    outPosition = float4(clipped.x, -clipped.y, corner.z, corner.w);
}
