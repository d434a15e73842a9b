#version 300 es
// The terrain's detail objects: textured (from the atlas) by their vertex colours, lit by the
// main directional light and the ambient probe with the normal each carries, cut out below
// _Cutoff and faded towards the detail distance. DETAIL_BILLBOARD stands each object's quad
// up facing the camera from its corner offsets; DETAIL_BILLBOARD and DETAIL_WAVING move the
// tops with the wind and tint them.
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
in vec4 _glesTANGENT;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 orvan_WorldToObject;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _WaveAndDistance;
uniform highp vec4 _WavingTint;
uniform highp vec4 _CameraRight;
uniform highp vec4 _CameraUp;
out highp vec2 xlv_TEXCOORD0;
out lowp vec4 xlv_COLOR;
out highp vec3 xlv_NORMAL;
out highp float xlv_FOGDEPTH;

void main()
{
    vec4 pos = _glesVertex;
    vec4 color = _glesColor;
#ifdef DETAIL_BILLBOARD
    // The quad's corner offsets (in the tangent) stand it up facing the camera.
    pos.xyz += _glesTANGENT.x * _CameraRight.xyz + _glesTANGENT.y * _CameraUp.xyz;
    float top = _glesTANGENT.y > 0.0 ? 1.0 : 0.0;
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
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_COLOR = color;
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * orvan_WorldToObject).xyz;
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * pos).z;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform highp float _Cutoff;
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
in highp vec2 xlv_TEXCOORD0;
in lowp vec4 xlv_COLOR;
in highp vec3 xlv_NORMAL;
in highp float xlv_FOGDEPTH;
out highp vec4 _glesFragData0;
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
    _glesFragData0 = vec4(mix(orvan_FogColor.rgb, lit, fog), 1.0);
}
#endif
