#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp vec4 _CurveParams;
uniform highp vec4 _Offsets;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _FgOverlap;
uniform highp sampler2D _LowRez;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
float Linear01(float d)
{
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
// The blur amount at a depth: aperture |z - focus| / z less the sharp range, at most 1.
float BlurAmount(float z)
{
    return clamp(_CurveParams.z * abs(z - _CurveParams.w) / (z + 1e-5) - _CurveParams.y, 0.0, _CurveParams.x);
}
float NearAmount(float z)
{
    return z < _CurveParams.w ? BlurAmount(z) : 0.0;
}
vec2 Texel(vec2 size)
{
    return 1.0 / size;
}
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    _glesFragData0 = texture(_MainTex, uv);
}
#endif