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
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _InvRenderTargetSize;
uniform highp vec4 _Threshhold;
uniform highp float _ForegroundBlurExtrude;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _TapLowBackground;
uniform highp sampler2D _TapLowForeground;
uniform highp sampler2D _TapMedium;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
float Linear01(float d)
{
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
float FarAmount(float z)
{
    return clamp((z - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0);
}
float NearAmount(float z)
{
    return clamp((_CurveParams.w - z - _CurveParams.z) * _CurveParams.x, 0.0, 1.0);
}
float Luma(vec3 c)
{
    return dot(c, vec3(0.22, 0.707, 0.071));
}
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    // A sprite where the pixel outshines its four neighbours (one texel out) and is bright enough.
    vec2 t = 1.0 / vec2(textureSize(_MainTex, 0));
    vec4 c = texture(_MainTex, uv);
    float around = (Luma(texture(_MainTex, uv + vec2(t.x, 0.0)).rgb) + Luma(texture(_MainTex, uv - vec2(t.x, 0.0)).rgb)
        + Luma(texture(_MainTex, uv + vec2(0.0, t.y)).rgb) + Luma(texture(_MainTex, uv - vec2(0.0, t.y)).rgb)) * 0.25;
    float l = Luma(c.rgb);
    _glesFragData0 = l - around > _Threshhold.x && l > _Threshhold.y ? vec4(c.rgb, c.a) : vec4(0.0);
}
#endif