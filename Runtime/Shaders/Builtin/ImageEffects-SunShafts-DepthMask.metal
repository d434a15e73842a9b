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
    vec4 _SunColor;
    vec4 _SunPosition;
    vec4 _BlurRadius4;
    vec4 _SunThreshold;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _CameraDepthTexture ftexture_1
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    float sky = step(0.99999, texture(_CameraDepthTexture, uv).r);
    float dist = clamp(_SunPosition.w - length(_SunPosition.xy - uv), 0.0, 1.0);
    float lum = dot(max(c.rgb - _SunThreshold.rgb, vec3(0.0)), vec3(1.0));
    result = vec4(vec3(lum * dist * sky), 1.0);
    frag_data = result;
}
