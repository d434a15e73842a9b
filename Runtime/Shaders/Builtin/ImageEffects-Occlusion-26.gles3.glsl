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
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _TexelOffsetScale;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _RandomTexture;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec4 dn = texture(_CameraDepthNormalsTexture, uv);
    float z = dot(dn.ba, vec2(1.0, 1.0 / 255.0)) * _FarCorner.z;
    float turn = texture(_RandomTexture, uv * _NoiseScale.xy).r * 6.2831853;
    float occlusion = 0.0;
    for (int i = 0; i < 26; ++i)
    {
        float angle = turn + 6.2831853 * float(i) / 26.0;
        vec2 at = uv + vec2(cos(angle), sin(angle)) * _Params.x / max(z, 0.01) * (float(i % 3) + 1.0) / 3.0;
        vec4 s = texture(_CameraDepthNormalsTexture, at);
        float dz = z - dot(s.ba, vec2(1.0, 1.0 / 255.0)) * _FarCorner.z;
        occlusion += dz > _Params.y ? pow(clamp(1.0 - dz * _Params.z, 0.0, 1.0), 2.0) : 0.0;
    }
    float visible = clamp(1.0 - occlusion / 26.0 * _Params.w, 0.0, 1.0);
    result = vec4(visible, visible, visible, 1.0);
    _glesFragData0 = result;
}
#endif
