#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp vec4 _VelocityTexel;
uniform highp vec4 _TileTexel;
uniform highp float _Jitter;
uniform highp float _SoftZDistance;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _VelTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform highp sampler2D _NoiseTex;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
float TapOffset(int i, float jitter)
{
    return (float(i) + 0.5) / 10.0 - 0.5 + jitter / 10.0;
}
vec2 LimitLength(vec2 v, float limit)
{
    float l = length(v);
    return l > limit ? v * (limit / l) : v;
}

vec4 Reconstruct(vec2 uv, vec2 along)
{
    vec4 c = texture(_MainTex, uv);
    float zc = texture(_CameraDepthTexture, uv).r;
    float n = length(along);
    if (n < 0.5) return c;
    float jitter = (texture(_NoiseTex, uv * 11.0).r * 2.0 - 1.0) * _Jitter;
    vec3 sum = c.rgb;
    float weight = 1.0;
    for (int i = 0; i < 10; ++i)
    {
        float t = TapOffset(i, jitter);
        vec2 p = uv + along * t * _VelocityTexel.xy;
        vec2 vs = texture(_VelTex, p).xy;
        float cover = clamp(length(vs) * 0.5 - abs(t) * n + 1.0, 0.0, 1.0);
        float front = clamp(1.0 - (texture(_CameraDepthTexture, p).r - zc) / _SoftZDistance, 0.0, 1.0);
        float w = cover * front;
        sum += texture(_MainTex, p).rgb * w;
        weight += w;
    }
    return vec4(sum / weight, c.a);
}
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    _glesFragData0 = Reconstruct(uv, texelFetch(_NeighbourMaxTex, ivec2(floor(uv * _TileTexel.zw)), 0).xy);
}
#endif