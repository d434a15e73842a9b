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
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec2 t = 1.0 / vec2(textureSize(_MainTex, 0));
    vec4 c = texture(_MainTex, uv);
    vec4 h = 0.5 * (texture(_MainTex, uv + vec2(t.x, 0.0)) + texture(_MainTex, uv - vec2(t.x, 0.0)));
    vec4 v = 0.5 * (texture(_MainTex, uv + vec2(0.0, t.y)) + texture(_MainTex, uv - vec2(0.0, t.y)));
    float dh = abs(dot(h.rgb - c.rgb, vec3(0.299, 0.587, 0.114)));
    float dv = abs(dot(v.rgb - c.rgb, vec3(0.299, 0.587, 0.114)));
    result = vec4(mix(c.rgb, dv > dh ? h.rgb : v.rgb, 0.5), c.a);
    _glesFragData0 = result;
}
#endif
