#version 300 es
precision highp float;
// Hidden/Internal-PrePassLighting (Internal-PrePassLighting-HDRDirectionalCookie) in the Metal stand-in's dialect: the sums of Internal-PrePassLighting-HDRDirectionalCookie.gles3.glsl, constants in blocks.
#define DIRECTIONAL 1
#define DIRECTIONAL_COOKIE 1
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 glstate_matrix_modelview0;
    vec4 _LightAsQuad;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    // Quads carry the view ray in their normals; a light volume's own view position is its ray.
    xlv_RAY = _LightAsQuad.x > 0.5 ? in_NORMAL : (glstate_matrix_modelview0 * in_POSITION).xyz;
}
#pragma entry fragment xlatMtlMain
precision highp float;
layout(std140) uniform fbuffer_0 {
    vec4 _ZBufferParams;
    vec4 _ProjectionParams;
    mat4 orvan_CameraToWorld;
    mat4 orvan_WorldToLight;
    vec4 _LightPos;
    vec4 _LightDir;
    vec4 _LightColor;
};
uniform highp sampler2D ftexture_0;
#define _CameraDepthTexture ftexture_0
uniform highp sampler2D ftexture_1;
#define _CameraNormalsTexture ftexture_1
uniform highp sampler2D ftexture_2;
#define _LightTexture0 ftexture_2
uniform highp sampler2D ftexture_3;
#define _ShadowMapTexture ftexture_3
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
    vec3 l = -_LightDir.xyz;
    // The pixel's world position, for the cookie laid across the light's plane (tiled as the texture wraps).
    float depth = texture(_CameraDepthTexture, uv).r;
    float eye = _ProjectionParams.z / (_ZBufferParams.x * depth + _ZBufferParams.y);
    vec3 view = xlv_RAY * (eye / -xlv_RAY.z);
    vec3 world = (orvan_CameraToWorld * vec4(view.xy, -view.z, 1.0)).xyz;
    atten = texture(_LightTexture0, (orvan_WorldToLight * vec4(world, 1.0)).xy).a;
    vec3 light = max(0.0, dot(n, l)) * _LightColor.rgb * atten;
    _glesFragData0 = vec4(light, 0.0);
}
