#version 300 es
#define DIRECTIONAL 1
#define DIRECTIONAL_COOKIE 1
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Quads carry the view ray in their normals; a light volume's own view position is its ray.
    xlv_RAY = _LightAsQuad.x > 0.5 ? _glesNormal : (glstate_matrix_modelview0 * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 orvan_CameraToWorld;
uniform highp mat4 orvan_WorldToLight;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
in highp vec3 xlv_RAY;
out highp vec4 _glesFragData0;
float LightAttenuationCurve(float q)
{
    float a = 1.0 / (25.0 * q + 1.0);
    if (q >= 1.0)
        return 0.0;
    return q < 0.64000005 ? a : a * ((q - 0.64000005) / -0.35999995 + 1.0);
}
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    float atten = 1.0;
#ifdef DIRECTIONAL
    vec3 l = -_LightDir.xyz;
#ifdef DIRECTIONAL_COOKIE
    // The pixel's world position, for the cookie laid across the light's plane (tiled as the texture wraps).
    float depth = texture(_CameraDepthTexture, uv).r;
    float eye = _ProjectionParams.z / (_ZBufferParams.x * depth + _ZBufferParams.y);
    vec3 view = xlv_RAY * (eye / -xlv_RAY.z);
    vec3 world = (orvan_CameraToWorld * vec4(view.xy, -view.z, 1.0)).xyz;
    atten = texture(_LightTexture0, (orvan_WorldToLight * vec4(world, 1.0)).xy).a;
#endif
#else
    // The view position along the ray at the pixel's depth, then the world position.
    float depth = texture(_CameraDepthTexture, uv).r;
    float eye = _ProjectionParams.z / (_ZBufferParams.x * depth + _ZBufferParams.y);
    vec3 view = xlv_RAY * (eye / -xlv_RAY.z);
    vec3 world = (orvan_CameraToWorld * vec4(view.xy, -view.z, 1.0)).xyz;
    vec3 toLight = _LightPos.xyz - world;
    atten = LightAttenuationCurve(dot(toLight, toLight) * _LightPos.w);
    vec3 l = normalize(toLight);
#ifdef SPOT
    vec4 c = orvan_WorldToLight * vec4(world, 1.0);
    vec2 cuv = c.xy / c.w;
    atten *= (c.w > 0.0 && all(greaterThanEqual(cuv, vec2(0.0))) && all(lessThanEqual(cuv, vec2(1.0)))) ? texture(_LightTexture0, cuv).a : 0.0;
#endif
#endif
#ifdef SHADOWS_SCREEN
    atten *= texture(_ShadowMapTexture, uv).r;
#endif
    vec3 light = max(0.0, dot(n, l)) * _LightColor.rgb * atten;
    // Multiplied into a buffer cleared to white: 2^-(sum of the lights).
    _glesFragData0 = vec4(exp2(-light), 1.0);
}
#endif
