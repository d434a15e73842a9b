#version 300 es
precision highp float;
// The terrain's detail objects in the Metal stand-in's dialect (the same variants as the GLES program).
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 glstate_matrix_modelview0;
    mat4 orvan_WorldToObject;
    vec4 _CameraPosition;
    vec4 _WaveAndDistance;
    vec4 _WavingTint;
    vec4 _CameraRight;
    vec4 _CameraUp;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_COLOR;
layout(location = 2) in vec3 in_NORMAL;
layout(location = 3) in vec4 in_TEXCOORD0;
layout(location = 4) in vec4 in_TANGENT;
out vec2 xlv_TEXCOORD0;
out vec4 xlv_COLOR;
out vec3 xlv_NORMAL;
out float xlv_FOGDEPTH;

void main()
{
    vec4 pos = in_POSITION;
    vec4 color = in_COLOR;
#ifdef DETAIL_BILLBOARD
    // The quad's corner offsets (in the tangent) stand it up facing the camera.
    pos.xyz += in_TANGENT.x * _CameraRight.xyz + in_TANGENT.y * _CameraUp.xyz;
    float top = in_TANGENT.y > 0.0 ? 1.0 : 0.0;
#else
    // A mesh's top (its colour's alpha) waves, its base stays.
    float top = color.a;
#endif
    vec3 toCamera = pos.xyz - _CameraPosition.xyz;
    float distanceSqr = dot(toCamera, toCamera);
#if defined(DETAIL_BILLBOARD) || defined(DETAIL_WAVING)
    // The wind: a wave over the ground moving with time, bending the tops and tinting them.
    float wave = sin(_WaveAndDistance.x * 6.0 + (pos.x + pos.z) * 0.35) * 0.5 + 0.5;
    pos.xz += (wave - 0.5) * _WaveAndDistance.z * 0.05 * top;
    color.rgb = mix(color.rgb, color.rgb * _WavingTint.rgb * 2.0, wave * top * 0.5);
#endif
    // Faded out towards the detail distance.
    color.a = clamp(2.0 * (1.0 - distanceSqr * _CameraPosition.w), 0.0, 1.0);
    gl_Position = glstate_matrix_mvp * pos;
    xlv_TEXCOORD0 = in_TEXCOORD0.xy;
    xlv_COLOR = color;
    xlv_NORMAL = (vec4(in_NORMAL, 0.0) * orvan_WorldToObject).xyz;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * pos).z;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    float _Cutoff;
    vec4 _WorldSpaceLightPos0;
    vec4 _LightColor0;
    vec4 orvan_SHAr;
    vec4 orvan_SHAg;
    vec4 orvan_SHAb;
    vec4 orvan_SHBr;
    vec4 orvan_SHBg;
    vec4 orvan_SHBb;
    vec4 orvan_SHC;
    vec4 orvan_FogStart;
    vec4 orvan_FogEnd;
    vec4 orvan_FogColor;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
in vec4 xlv_COLOR;
in vec3 xlv_NORMAL;
in float xlv_FOGDEPTH;
out vec4 frag_data;
vec3 ShadeSH9(vec3 n)
{
    vec4 n4 = vec4(n, 1.0);
    vec3 x1 = vec3(dot(orvan_SHAr, n4), dot(orvan_SHAg, n4), dot(orvan_SHAb, n4));
    vec4 vB = n.xyzz * n.yzzx;
    vec3 x2 = vec3(dot(orvan_SHBr, vB), dot(orvan_SHBg, vB), dot(orvan_SHBb, vB));
    return x1 + x2 + orvan_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main()
{
    vec4 tex = texture(_MainTex, xlv_TEXCOORD0);
    float alpha = tex.a * xlv_COLOR.a;
    if (alpha < _Cutoff)
        discard;
    vec3 albedo = tex.rgb * xlv_COLOR.rgb;
    vec3 n = normalize(xlv_NORMAL);
    float ndotl = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    vec3 lit = albedo * (ShadeSH9(n) + ndotl * _LightColor0.rgb);
    float range = orvan_FogEnd.x - orvan_FogStart.x;
    float fog = range > 0.0 ? clamp((orvan_FogEnd.x - xlv_FOGDEPTH) / range, 0.0, 1.0) : 1.0;
    frag_data = vec4(mix(orvan_FogColor.rgb, lit, fog), 1.0);
}
