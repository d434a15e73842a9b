#version 300 es
// The terrain's splat layers, four to a pass: each layer texture tiled by its own scale and
// offset, weighed by the control map's red, green, blue and alpha, lit as the lit shader's
// base pass lights (ambient from the probe plus the main directional light), fogged linearly.
// TERRAIN_ADD_PASS: a further four layers added onto the first (fogged towards black);
// TERRAIN_STANDARD: metallic and smoothness per layer; TERRAIN_SPECULAR: one highlight colour
// and shininess for all layers, gloss from the layer textures' alpha.
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 orvan_WorldToObject;
uniform highp mat4 orvan_ObjectToWorld;
uniform highp vec4 _Control_ST;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec4 xlv_TEXCOORD1;
out highp vec4 xlv_TEXCOORD2;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
out highp float xlv_FOGDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // The patch's uv spans the whole terrain: the control map as is, the layers tiled.
    vec2 uv = _glesMultiTexCoord0.xy;
    xlv_TEXCOORD0 = uv * _Control_ST.xy + _Control_ST.zw;
    xlv_TEXCOORD1 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    xlv_TEXCOORD2 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * orvan_WorldToObject).xyz;
    xlv_WORLDPOS = (orvan_ObjectToWorld * _glesVertex).xyz;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * _glesVertex).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
#ifdef _TERRAIN_NORMAL_MAP
uniform sampler2D _Normal0;
uniform sampler2D _Normal1;
uniform sampler2D _Normal2;
uniform sampler2D _Normal3;
#endif
uniform highp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp vec4 orvan_SHAr;
uniform highp vec4 orvan_SHAg;
uniform highp vec4 orvan_SHAb;
uniform highp vec4 orvan_SHBr;
uniform highp vec4 orvan_SHBg;
uniform highp vec4 orvan_SHBb;
uniform highp vec4 orvan_SHC;
uniform highp vec4 orvan_FogStart;
uniform highp vec4 orvan_FogEnd;
uniform highp vec4 orvan_FogColor;
uniform highp vec4 _WorldSpaceCameraPos;
uniform highp vec4 _SpecColor;
uniform highp float _Shininess;
uniform highp float _Metallic0;
uniform highp float _Metallic1;
uniform highp float _Metallic2;
uniform highp float _Metallic3;
uniform highp float _Smoothness0;
uniform highp float _Smoothness1;
uniform highp float _Smoothness2;
uniform highp float _Smoothness3;
in highp vec2 xlv_TEXCOORD0;
in highp vec4 xlv_TEXCOORD1;
in highp vec4 xlv_TEXCOORD2;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
in highp float xlv_FOGDEPTH;
out highp vec4 _glesFragData0;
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
    _glesFragData0 = vec4(lit * fog, 1.0);
#else
    _glesFragData0 = vec4(mix(orvan_FogColor.rgb, lit, fog), 1.0);
#endif
}
#endif
