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
uniform highp float _BlurSize;
uniform highp float _BlurArea;
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec2 size = vec2(textureSize(_MainTex, 0));
    float a = length(vec2((2.0 * uv.x - 1.0) * size.x / size.y, 2.0 * uv.y - 1.0));
    float w = clamp(a * a * _BlurArea, 0.0, 1.0);
    vec2 r = w * _BlurSize / size;
    vec4 sum = texture(_MainTex, uv);
    for (int i = 0; i < 4; ++i)
    {
        float angle = 6.2831853 * float(i) / 4.0;
        sum += texture(_MainTex, uv + r * vec2(cos(angle), sin(angle)));
    }
    result = vec4(sum.rgb / 5.0, w);
    _glesFragData0 = result;
}
#endif
