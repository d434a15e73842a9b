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
uniform highp float _EdgeThresholdMin;
uniform highp float _EdgeThreshold;
uniform highp float _EdgeSharpness;
uniform highp sampler2D _MainTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
void main()
{
    vec2 uv = xlv_TEXCOORD0;
    vec4 result;
    vec2 t = 1.0 / vec2(textureSize(_MainTex, 0));
    vec4 c = texture(_MainTex, uv);
    vec4 n0 = texture(_MainTex, uv + vec2(t.x, t.y));
    vec4 n1 = texture(_MainTex, uv + vec2(-t.x, -t.y));
    vec4 n2 = texture(_MainTex, uv + vec2(t.x, -t.y));
    vec4 n3 = texture(_MainTex, uv + vec2(-t.x, t.y));
    float lc = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float l0 = dot(n0.rgb, vec3(0.299, 0.587, 0.114));
    float l1 = dot(n1.rgb, vec3(0.299, 0.587, 0.114));
    float l2 = dot(n2.rgb, vec3(0.299, 0.587, 0.114));
    float l3 = dot(n3.rgb, vec3(0.299, 0.587, 0.114));
    float lmin = min(lc, min(min(l0, l1), min(l2, l3)));
    float lmax = max(lc, max(max(l0, l1), max(l2, l3)));
    float range = lmax - lmin;
    float blend = range < max(_EdgeThresholdMin, lmax * _EdgeThreshold) ? 0.0 : clamp(range * _EdgeSharpness, 0.0, 1.0) * 0.5;
    result = vec4(mix(c.rgb, 0.25 * (n0.rgb + n1.rgb + n2.rgb + n3.rgb), blend), c.a);
    _glesFragData0 = result;
}
#endif
