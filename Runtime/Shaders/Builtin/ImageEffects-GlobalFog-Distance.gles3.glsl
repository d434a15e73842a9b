#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _FrustumCornersWS;
out highp vec2 xlv_TEXCOORD0;
out highp vec3 xlv_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    // The quad's z names the row of its corner's ray.
    xlv_RAY = transpose(_FrustumCornersWS)[int(_glesVertex.z + 0.5)].xyz;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _HeightParams;
uniform highp vec4 _DistanceParams;
uniform highp vec4 _SceneFogParams;
uniform highp vec4 _SceneFogMode;
uniform highp vec4 _FogColor;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
in highp vec2 xlv_TEXCOORD0;
in highp vec3 xlv_RAY;
out highp vec4 _glesFragData0;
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
    g = max(g, 0.0);
    float f = 1.0;
    if (_SceneFogMode.x == 1.0) f = g * _SceneFogParams.z + _SceneFogParams.w;
    else if (_SceneFogMode.x == 2.0) f = exp2(-_SceneFogParams.y * g);
    else if (_SceneFogMode.x == 3.0) f = exp2(-(_SceneFogParams.x * g) * (_SceneFogParams.x * g));
    f = clamp(f, 0.0, 1.0);
    result = vec4(mix(_FogColor.rgb, c.rgb, f), c.a);
    _glesFragData0 = result;
}
#endif
