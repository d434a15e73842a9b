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
    vec4 _GrainOffsetScale;
    vec4 _ScratchOffsetScale;
    vec4 _Intensity;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _GrainTex ftexture_1
uniform sampler2D ftexture_2;
#define _ScratchTex ftexture_2
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    float g = texture(_GrainTex, uv * _GrainOffsetScale.zw + _GrainOffsetScale.xy).r - 0.5;
    float s = texture(_ScratchTex, uv * _ScratchOffsetScale.zw + _ScratchOffsetScale.xy).r - 0.5;
    vec3 grain = vec3(texture(_GrainTex, uv * _GrainOffsetScale.zw + _GrainOffsetScale.xy + vec2(0.37, 0.0)).r,
                      texture(_GrainTex, uv * _GrainOffsetScale.zw + _GrainOffsetScale.xy + vec2(0.0, 0.61)).r, g + 0.5) - 0.5;
    result = vec4(c.rgb + grain * _Intensity.x + s * _Intensity.y, c.a);
    frag_data = result;
}
