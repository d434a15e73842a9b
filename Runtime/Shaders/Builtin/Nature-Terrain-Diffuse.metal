#version 300 es
precision highp float;
// The terrain's splat layers in the Metal stand-in's dialect (the same sums and variants as the GLES program).
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 glstate_matrix_modelview0;
    mat4 orvan_WorldToObject;
    mat4 orvan_ObjectToWorld;
    vec4 _Control_ST;
    vec4 _Splat0_ST;
    vec4 _Splat1_ST;
    vec4 _Splat2_ST;
    vec4 _Splat3_ST;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
layout(location = 2) in vec4 in_TEXCOORD0;
out vec2 xlv_TEXCOORD0;
out vec4 xlv_TEXCOORD1;
out vec4 xlv_TEXCOORD2;
out vec3 xlv_NORMAL;
out vec3 xlv_WORLDPOS;
out float xlv_FOGDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    vec2 uv = in_TEXCOORD0.xy;
    xlv_TEXCOORD0 = uv * _Control_ST.xy + _Control_ST.zw;
    xlv_TEXCOORD1 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    xlv_TEXCOORD2 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);
    xlv_NORMAL = (vec4(in_NORMAL, 0.0) * orvan_WorldToObject).xyz;
    xlv_WORLDPOS = (orvan_ObjectToWorld * in_POSITION).xyz;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * in_POSITION).z;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    vec4 _Color;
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
    vec4 _WorldSpaceCameraPos;
    vec4 _SpecColor;
    float _Shininess;
    float _Metallic0;
    float _Metallic1;
    float _Metallic2;
    float _Metallic3;
    float _Smoothness0;
    float _Smoothness1;
    float _Smoothness2;
    float _Smoothness3;
};
uniform sampler2D ftexture_0;
uniform sampler2D ftexture_1;
uniform sampler2D ftexture_2;
uniform sampler2D ftexture_3;
uniform sampler2D ftexture_4;
#define _Control ftexture_0
#define _Splat0 ftexture_1
#define _Splat1 ftexture_2
#define _Splat2 ftexture_3
#define _Splat3 ftexture_4
#ifdef _TERRAIN_NORMAL_MAP
uniform sampler2D ftexture_5;
uniform sampler2D ftexture_6;
uniform sampler2D ftexture_7;
uniform sampler2D ftexture_8;
#define _Normal0 ftexture_5
#define _Normal1 ftexture_6
#define _Normal2 ftexture_7
#define _Normal3 ftexture_8
#endif
in vec2 xlv_TEXCOORD0;
in vec4 xlv_TEXCOORD1;
in vec4 xlv_TEXCOORD2;
in vec3 xlv_NORMAL;
in vec3 xlv_WORLDPOS;
in float xlv_FOGDEPTH;
out vec4 frag_data;
#ifdef _TERRAIN_NORMAL_MAP
// The layers' normal maps, blended by weight in the surface's frame (x along the terrain's x, y along
// its z) and turned into the world: layers without one read the flat "bump" default.
vec3 TerrainNormal(vec3 n, vec4 control)
{
    vec3 t = normalize(cross(n, vec3(0.0, 0.0, 1.0)));
    vec3 b = cross(t, n);
    vec3 m = control.r * (texture(_Normal0, xlv_TEXCOORD1.xy).xyz * 2.0 - 1.0) +
             control.g * (texture(_Normal1, xlv_TEXCOORD1.zw).xyz * 2.0 - 1.0) +
             control.b * (texture(_Normal2, xlv_TEXCOORD2.xy).xyz * 2.0 - 1.0) +
             control.a * (texture(_Normal3, xlv_TEXCOORD2.zw).xyz * 2.0 - 1.0);
    // No weight (outside every layer) keeps the surface's own normal.
    return dot(m, m) > 1e-8 ? normalize(t * m.x + b * m.y + n * m.z) : n;
}
#endif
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
    vec4 control = texture(_Control, xlv_TEXCOORD0);
    vec4 s0 = texture(_Splat0, xlv_TEXCOORD1.xy);
    vec4 s1 = texture(_Splat1, xlv_TEXCOORD1.zw);
    vec4 s2 = texture(_Splat2, xlv_TEXCOORD2.xy);
    vec4 s3 = texture(_Splat3, xlv_TEXCOORD2.zw);
    vec3 albedo = control.r * s0.rgb + control.g * s1.rgb + control.b * s2.rgb + control.a * s3.rgb;
    albedo *= _Color.rgb;
    vec3 n = normalize(xlv_NORMAL);
#ifdef _TERRAIN_NORMAL_MAP
    n = TerrainNormal(n, control);
#endif
    float range = orvan_FogEnd.x - orvan_FogStart.x;
    float fog = range > 0.0 ? clamp((orvan_FogEnd.x - xlv_FOGDEPTH) / range, 0.0, 1.0) : 1.0;
    float ndotl = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
#if defined(TERRAIN_STANDARD) || defined(TERRAIN_SPECULAR)
    vec3 h = normalize(_WorldSpaceLightPos0.xyz + normalize(_WorldSpaceCameraPos.xyz - xlv_WORLDPOS));
    float ndoth = max(0.0, dot(n, h));
    // This pass's share of the surface: the add passes sum to the whole.
    float share = dot(control, vec4(1.0));
#endif
#ifdef TERRAIN_STANDARD
    // Metallic layers reflect their own colour and lose their diffuse part; smoothness (from the
    // layer texture's alpha when it has one) narrows the highlight.
    float metallic = dot(control, vec4(_Metallic0, _Metallic1, _Metallic2, _Metallic3));
    float smoothness = dot(control, vec4(s0.a * _Smoothness0, s1.a * _Smoothness1, s2.a * _Smoothness2, s3.a * _Smoothness3));
    vec3 specColor = mix(vec3(0.04) * share, albedo, clamp(metallic, 0.0, 1.0));
    vec3 lit = albedo * (1.0 - clamp(metallic, 0.0, 1.0)) * (ShadeSH9(n) + ndotl * _LightColor0.rgb) +
               specColor * pow(ndoth, exp2(10.0 * smoothness + 1.0)) * ndotl * _LightColor0.rgb;
#elif defined(TERRAIN_SPECULAR)
    // Gloss from the layer textures' alpha, the highlight's colour and width from the material.
    float gloss = dot(control, vec4(s0.a, s1.a, s2.a, s3.a));
    vec3 lit = albedo * (ShadeSH9(n) + ndotl * _LightColor0.rgb) +
               _SpecColor.rgb * pow(ndoth, max(_Shininess, 0.001) * 128.0) * gloss * ndotl * _LightColor0.rgb;
#else
    vec3 lit = albedo * (ShadeSH9(n) + ndotl * _LightColor0.rgb);
#endif
#ifdef TERRAIN_ADD_PASS
    // Added onto the first pass, which brought the fog colour in once already.
    frag_data = vec4(lit * fog, 1.0);
#else
    frag_data = vec4(mix(orvan_FogColor.rgb, lit, fog), 1.0);
#endif
}
