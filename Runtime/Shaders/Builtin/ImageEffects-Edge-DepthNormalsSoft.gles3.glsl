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
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthNormalsTexture;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 c = texture(_MainTex, uv);
    vec2 t = _SampleDistance / vec2(textureSize(_MainTex, 0));
    vec3 base = mix(c.rgb, _BgColor.rgb, _BgFade);
    vec4 s1 = texture(_CameraDepthNormalsTexture, uv + t * vec2(1.0, 1.0));
    vec4 s2 = texture(_CameraDepthNormalsTexture, uv - t * vec2(1.0, 1.0));
    vec4 s3 = texture(_CameraDepthNormalsTexture, uv + t * vec2(1.0, -1.0));
    vec4 s4 = texture(_CameraDepthNormalsTexture, uv - t * vec2(1.0, -1.0));
    float n = length(s1.rg - s2.rg) + length(s3.rg - s4.rg);
    float z = abs(dot(s1.ba - s2.ba, vec2(1.0, 1.0 / 255.0))) + abs(dot(s3.ba - s4.ba, vec2(1.0, 1.0 / 255.0)));
    float edge = clamp(pow(n * _Sensitivity.y + z * _Sensitivity.x, _Exponent), 0.0, 1.0);
    result = vec4(base * (1.0 - edge), c.a);
    _glesFragData0 = result;
}
#endif
