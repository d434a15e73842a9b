#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp vec4 _ArScale;
uniform highp sampler2D _Source;
out highp vec2 xlv_TEXCOORD0;
out highp vec4 xlv_COLOR;
void main()
{
    vec4 info = textureLod(_Source, _glesMultiTexCoord1.xy, 0.0);
    vec2 corner = (_glesMultiTexCoord0.xy - 0.5) * 2.0 * _ArScale.xy * info.a;
    // A pixel without light draws nothing: its quad collapses.
    gl_Position = vec4(_glesVertex.xy + corner * step(1e-4, dot(info.rgb, vec3(1.0))), 0.0, 1.0);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    xlv_COLOR = info;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp float _Intensity;
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
in highp vec4 xlv_COLOR;
out highp vec4 _glesFragData0;
void main()
{
    _glesFragData0 = vec4(texture(_MainTex, xlv_TEXCOORD0).rgb * xlv_COLOR.rgb * _Intensity, 1.0);
}
#endif
