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
uniform highp float _ChromaticAberration;
uniform highp float _AxialAberration;
uniform highp float _Luminance;
uniform highp vec4 _BlurDistance;
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec2 d = uv - 0.5;
    vec2 shift = d * dot(d, d) * _ChromaticAberration * 0.125;
    vec4 c = texture(_MainTex, uv);
    result = vec4(c.r, texture(_MainTex, uv - shift).g, texture(_MainTex, uv - 2.0 * shift).b, c.a);
    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
    vec2 dir = normalize(d + vec2(1e-6));
    vec3 far = 0.5 * (texture(_MainTex, uv + dir * texel * _BlurDistance.x).rgb + texture(_MainTex, uv + dir * texel * _BlurDistance.y).rgb);
    float weight = clamp(_AxialAberration * dot(d, d) * 4.0 * clamp(dot(far, vec3(0.299, 0.587, 0.114)) * _Luminance, 0.0, 1.0), 0.0, 1.0);
    result.b = mix(result.b, far.b, weight);
    _glesFragData0 = result;
}
#endif
