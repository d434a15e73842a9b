#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp vec4 _Sensitivity;
uniform highp vec4 _BgColor;
uniform highp float _BgFade;
uniform highp float _SampleDistance;
uniform highp float _Exponent;
uniform highp float _Threshold;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    vec2 t = _SampleDistance / vec2(textureSize(_MainTex, 0));
    vec3 base = mix(c.rgb, _BgColor.rgb, _BgFade);
    float l1 = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv + t * vec2(1.0, 1.0)).r + _ZBufferParams.y);
    float l2 = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv - t * vec2(1.0, 1.0)).r + _ZBufferParams.y);
    float l3 = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv + t * vec2(1.0, -1.0)).r + _ZBufferParams.y);
    float l4 = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv - t * vec2(1.0, -1.0)).r + _ZBufferParams.y);
    float g = (abs(l1 - l2) + abs(l3 - l4)) * _Sensitivity.x;
    result = vec4(base * (1.0 - clamp(pow(g, _Exponent), 0.0, 1.0)), c.a);
    _glesFragData0 = result;
}
#endif
