#version 300 es
precision highp float;
// A further directional light of Orvan/Lit with a cookie and its screen-space shadow mask, in the Metal stand-in's
// dialect (the same sums as Lit-ForwardAdd-DirectionalCookieScreenShadows.gles3.glsl).
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 glstate_matrix_modelview0;
    mat4 orvan_ObjectToWorld;
    mat4 orvan_WorldToObject;
    vec4 _MainTex_ST;
    vec4 _ProjectionParams;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
layout(location = 2) in vec4 in_TEXCOORD0;
out vec2 xlv_TEXCOORD0;
out vec3 xlv_NORMAL;
out vec3 xlv_WORLDPOS;
out float xlv_FOGDEPTH;
out highp vec4 xlv_SCREEN;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_NORMAL = (vec4(in_NORMAL, 0.0) * orvan_WorldToObject).xyz;
    xlv_WORLDPOS = (orvan_ObjectToWorld * in_POSITION).xyz;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * in_POSITION).z;
    // Where the pixel falls in the target as the mask was drawn: a flipped projection (Metal's
    // top-down rows) is turned back by _ProjectionParams.x, as in the base pass.
    xlv_SCREEN = gl_Position;
    xlv_SCREEN.y *= _ProjectionParams.x;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    mat4 _LightMatrix0;
    vec4 _Color;
    vec4 _WorldSpaceLightPos0;
    vec4 _LightColor0;
    vec4 orvan_FogStart;
    vec4 orvan_FogEnd;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _ShadowMapTexture ftexture_1
uniform highp sampler2D ftexture_2;
#define _LightTexture0 ftexture_2
in vec2 xlv_TEXCOORD0;
in vec3 xlv_NORMAL;
in vec3 xlv_WORLDPOS;
in float xlv_FOGDEPTH;
in highp vec4 xlv_SCREEN;
out vec4 frag_data;
float LinearFogFactor(float depth)
{
    float range = orvan_FogEnd.x - orvan_FogStart.x;
    return range > 0.0 ? clamp((orvan_FogEnd.x - depth) / range, 0.0, 1.0) : 1.0;
}
// 1 / (25 x + 1) for x = d² / r², faded linearly to 0 between x = 0.64 and 1.
float LightAttenuationCurve(float x)
{
    float a = 1.0 / (25.0 * x + 1.0);
    if (x < 0.64000005)
        return a;
    return x <= 1.0 ? a * ((x - 0.64000005) / -0.35999995 + 1.0) : 0.0;
}
void main()
{
    vec4 albedo = texture(_MainTex, xlv_TEXCOORD0) * _Color;
    vec3 n = normalize(xlv_NORMAL);
    float fog = LinearFogFactor(xlv_FOGDEPTH);
    vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w);
    float ndotl = max(0.0, dot(n, toLight));
    float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xy).a;
    // The collected mask, 1 where lit (the strength is in it).
    atten *= texture(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    frag_data = vec4(albedo.rgb * ndotl * atten * _LightColor0.rgb * fog, 0.0);
}
