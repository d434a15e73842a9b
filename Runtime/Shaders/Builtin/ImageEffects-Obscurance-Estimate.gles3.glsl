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
uniform highp vec4 _ProjInfo;
uniform highp vec4 _ZBufferParams;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _BlurFilterDistance;
uniform highp vec4 _Axis;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _Rand;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    float z = 1.0 / (_ZBufferParams.z * texture(_CameraDepthTexture, uv).r + _ZBufferParams.w);
    vec2 jitter = texture(_Rand, uv * vec2(textureSize(_CameraDepthTexture, 0)) / 4.0).rg * 6.2831853;
    float occlusion = 0.0;
    for (int i = 0; i < 8; ++i)
    {
        float angle = jitter.x + 0.7853982 * float(i);
        vec2 at = uv + vec2(cos(angle), sin(angle)) * (_Radius / max(z, 0.01)) * (float(i % 4) + 1.0) / 4.0 * vec2(_ProjInfo.y / _ProjInfo.x, 1.0) * 0.5;
        float dz = z - 1.0 / (_ZBufferParams.z * texture(_CameraDepthTexture, at).r + _ZBufferParams.w);
        occlusion += dz > 0.0 && dz < _Radius ? 1.0 - dz * dz / _Radius2 : 0.0;
    }
    float visible = clamp(1.0 - occlusion / 8.0 * _Intensity, 0.0, 1.0);
    result = vec4(visible, visible, visible, 1.0);
    _glesFragData0 = result;
}
#endif
