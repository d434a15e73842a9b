#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    vec4 _MainTex_ST;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
out vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    mat4 _RotationMatrix;
    vec4 _CenterRadius;
    float _Angle;
};
uniform highp sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec2 offset = uv - _CenterRadius.xy;
    vec2 turned = (_RotationMatrix * vec4(offset, 0.0, 0.0)).xy;
    float percent = clamp(1.0 - length(offset / _CenterRadius.zw), 0.0, 1.0);
    result = texture(_MainTex, mix(offset, turned, percent) + _CenterRadius.xy);
    frag_data = result;
}
