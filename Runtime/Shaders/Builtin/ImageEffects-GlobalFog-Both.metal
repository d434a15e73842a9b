#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 _FrustumCornersWS;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
out vec2 xlv_TEXCOORD0;
out vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION.xy, 0.0, 1.0);
    xlv_TEXCOORD0 = in_TEXCOORD0.xy;
    xlv_RAY = transpose(_FrustumCornersWS)[int(in_POSITION.z + 0.5)].xyz;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    vec4 _ZBufferParams;
    vec4 _CameraWS;
    vec4 _HeightParams;
    vec4 _DistanceParams;
    vec4 _SceneFogParams;
    vec4 _SceneFogMode;
    vec4 _FogColor;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
uniform sampler2D ftexture_1;
#define _CameraDepthTexture ftexture_1
in vec2 xlv_TEXCOORD0;
in vec3 xlv_RAY;
out vec4 frag_data;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec3 ray = xlv_RAY;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    float lin = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
    vec3 dir = lin * ray;
    float far = 1.0 / (_ZBufferParams.z + _ZBufferParams.w);
    float g = _DistanceParams.x;
    g += _SceneFogMode.y > 0.5 ? length(dir) : lin * far;
    float fdotp = _CameraWS.y + dir.y - _HeightParams.x;
    float c1 = _HeightParams.z * (fdotp + _HeightParams.y);
    float c2 = min((1.0 - 2.0 * _HeightParams.z) * fdotp, 0.0);
    g += max(-length(dir) * _HeightParams.w * (c1 - c2 * c2 / abs(dir.y + 1e-5)), 0.0);
    g = max(g, 0.0);
    float f = 1.0;
    if (_SceneFogMode.x == 1.0) f = g * _SceneFogParams.z + _SceneFogParams.w;
    else if (_SceneFogMode.x == 2.0) f = exp2(-_SceneFogParams.y * g);
    else if (_SceneFogMode.x == 3.0) f = exp2(-(_SceneFogParams.x * g) * (_SceneFogParams.x * g));
    f = clamp(f, 0.0, 1.0);
    result = vec4(mix(_FogColor.rgb, c.rgb, f), c.a);
    frag_data = result;
}
