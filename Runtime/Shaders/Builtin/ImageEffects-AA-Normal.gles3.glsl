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
    float gx = dot(texture(_MainTex, uv + vec2(t.x, 0.0)).rgb - texture(_MainTex, uv - vec2(t.x, 0.0)).rgb, vec3(0.299, 0.587, 0.114));
    float gy = dot(texture(_MainTex, uv + vec2(0.0, t.y)).rgb - texture(_MainTex, uv - vec2(0.0, t.y)).rgb, vec3(0.299, 0.587, 0.114));
    float g = length(vec2(gx, gy));
    vec2 n = g > 1e-4 ? vec2(-gy, gx) / g * t : vec2(0.0);
    result = vec4(mix(c.rgb, 0.5 * (texture(_MainTex, uv + n).rgb + texture(_MainTex, uv - n).rgb), clamp(g * 4.0, 0.0, 1.0)), c.a);
    _glesFragData0 = result;
}
#endif
