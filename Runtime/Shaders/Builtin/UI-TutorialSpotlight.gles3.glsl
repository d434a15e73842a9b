#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform lowp vec4 _Color;
out lowp vec4 xlv_COLOR;
out highp vec2 xlv_TEXCOORD0;
out highp vec4 xlv_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor * _Color;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    xlv_TEXCOORD1 = gl_Position;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
uniform lowp vec4 _TextureSampleAdd;
uniform highp vec4 _TargetPos;
uniform highp vec4 _SpotlightPos;
uniform highp float _SpotlightMode;
uniform highp vec4 _HoleSize;
uniform highp float _HoleSoftness;
in lowp vec4 xlv_COLOR;
in highp vec2 xlv_TEXCOORD0;
in highp vec4 xlv_TEXCOORD1;
out mediump vec4 _glesFragData0;
float Outside(vec2 p, vec2 centre, vec2 halfAxes)
{
    float d = length((p - centre) / max(halfAxes, vec2(1e-5)));
    return smoothstep(1.0 - _HoleSoftness, 1.0, d);
}
void main()
{
    vec4 color = (texture(_MainTex, xlv_TEXCOORD0) + _TextureSampleAdd) * xlv_COLOR;
    vec2 p = xlv_TEXCOORD1.xy / xlv_TEXCOORD1.w;
    float cut = Outside(p, _TargetPos.xy, _HoleSize.xy);
    if (_SpotlightMode > 0.5)
        cut = min(cut, Outside(p, _SpotlightPos.xy, _HoleSize.zw));
    color.a *= cut;
    _glesFragData0 = color;
}
#endif
