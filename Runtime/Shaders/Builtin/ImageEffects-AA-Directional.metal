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
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec2 t = 1.0 / vec2(textureSize(_MainTex, 0));
    vec4 c = texture(_MainTex, uv);
    vec4 h = 0.5 * (texture(_MainTex, uv + vec2(t.x, 0.0)) + texture(_MainTex, uv - vec2(t.x, 0.0)));
    vec4 v = 0.5 * (texture(_MainTex, uv + vec2(0.0, t.y)) + texture(_MainTex, uv - vec2(0.0, t.y)));
    float dh = abs(dot(h.rgb - c.rgb, vec3(0.299, 0.587, 0.114)));
    float dv = abs(dot(v.rgb - c.rgb, vec3(0.299, 0.587, 0.114)));
    result = vec4(mix(c.rgb, dv > dh ? h.rgb : v.rgb, 0.5), c.a);
    frag_data = result;
}
