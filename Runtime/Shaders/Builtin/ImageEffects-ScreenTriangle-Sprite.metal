#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    vec4 _SpriteSize;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
void main()
{
    gl_Position = vec4(in_POSITION.xy + in_TEXCOORD0.xy * _SpriteSize.xy, 0.0, 1.0);
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    vec4 _Color;
};
out vec4 frag_data;
void main()
{
    frag_data = _Color;
}
