#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 orvan_ObjectToWorld;
uniform highp mat4 orvan_WorldToObject;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_NORMAL;
out highp vec3 xlv_WORLDPOS;
out highp float xlv_FOGDEPTH;
out highp vec4 xlv_SCREEN;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    // Row vector times the inverse: the inverse transpose, right under non-uniform scale.
    xlv_NORMAL = (vec4(_glesNormal, 0.0) * orvan_WorldToObject).xyz;
    xlv_WORLDPOS = (orvan_ObjectToWorld * _glesVertex).xyz;
    // Distance in front of the camera along its view axis.
    xlv_FOGDEPTH = -(glstate_matrix_modelview0 * _glesVertex).z;
    // Where the pixel falls in the camera's viewport, for the light's screen-space shadow mask.
    xlv_SCREEN = gl_Position;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTexture0;
uniform highp vec4 orvan_FogStart;
uniform highp vec4 orvan_FogEnd;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_NORMAL;
in highp vec3 xlv_WORLDPOS;
in highp float xlv_FOGDEPTH;
in highp vec4 xlv_SCREEN;
uniform sampler2D _ShadowMapTexture;
out highp vec4 _glesFragData0;

// Linear fog by view depth between orvan_FogStart and orvan_FogEnd (none when the range is empty).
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
    // w is 0 for a directional light (xyz the direction to it), 1 for a positioned one.
    vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - xlv_WORLDPOS * _WorldSpaceLightPos0.w);
    float ndotl = max(0.0, dot(n, toLight));
    // A directional light's cookie, laid across the light's plane at its cookie size (tiled as the texture wraps).
    float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(xlv_WORLDPOS, 1.0)).xy).a;
    // A further directional light's shadow: its collected mask, 1 where lit (the strength is in it).
    atten *= texture(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r;
    // Added light fogs towards black, so the base pass's fog colour is counted once.
    _glesFragData0 = vec4(albedo.rgb * ndotl * atten * _LightColor0.rgb * fog, 0.0);
}
#endif
