#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    vec4 _MainTex_ST;
    vec4 _Color;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_COLOR;
layout(location = 2) in vec4 in_TEXCOORD0;
out vec4 xlv_COLOR;
out vec2 xlv_TEXCOORD0;
out vec4 xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_COLOR = in_COLOR * _Color;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = gl_Position;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    vec4 _TextureSampleAdd;
    vec4 _TargetPos;
    vec4 _SpotlightPos;
    vec4 _HoleSize;
    float _SpotlightMode;
    float _HoleSoftness;
};
uniform mediump sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec4 xlv_COLOR;
in vec2 xlv_TEXCOORD0;
in vec4 xlv_TEXCOORD1;
out vec4 frag_data;
float Outside(vec2 p, vec2 centre, vec2 halfAxes)
{
    float d = length((p - centre) / max(halfAxes, vec2(1e-5)));
    return smoothstep(1.0 - _HoleSoftness, 1.0, d);
}
void main()
{
    vec4 color = (texture(_MainTex, xlv_TEXCOORD0) + _TextureSampleAdd) * xlv_COLOR;
    vec2 p = xlv_TEXCOORD1.xy / xlv_TEXCOORD1.w;
    float cut = Outside(p, _TargetPos.xy, _HoleSize.xy);
    if (_SpotlightMode > 0.5)
        cut = min(cut, Outside(p, _SpotlightPos.xy, _HoleSize.zw));
    color.a *= cut;
    frag_data = color;
}
