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
precision mediump float;
uniform sampler2D _MainTex;
uniform sampler2D _BlurTex;
in highp vec2 xlv_TEXCOORD0;
out mediump vec4 _glesFragData0;
void main()
{
    mediump vec4 sharp = texture(_MainTex, xlv_TEXCOORD0);
    mediump vec3 soft = texture(_BlurTex, xlv_TEXCOORD0).rgb;
    _glesFragData0 = vec4(mix(sharp.rgb, soft, 0.5), sharp.a);
}
#endif
