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
uniform highp vec4 _CurveParams;
uniform highp vec4 _Offsets;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _FgOverlap;
uniform highp sampler2D _LowRez;
in highp vec2 xlv_TEXCOORD0;
out highp vec4 _glesFragData0;
float Linear01(float d)
{
    return 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
}
// The blur amount at a depth: aperture |z - focus| / z less the sharp range, at most 1.
float BlurAmount(float z)
{
    return clamp(_CurveParams.z * abs(z - _CurveParams.w) / (z + 1e-5) - _CurveParams.y, 0.0, _CurveParams.x);
}
float NearAmount(float z)
{
    return z < _CurveParams.w ? BlurAmount(z) : 0.0;
}
vec2 Texel(vec2 size)
{
    return 1.0 / size;
}

// The centre and n taps on each ring of radius _Offsets.w a(uv) texels (and half that), each weighted by its own amount.
vec4 Disc(vec2 uv, int ring, bool inner)
{
    vec2 texel = Texel(vec2(textureSize(_MainTex, 0)));
    vec4 c = texture(_MainTex, uv);
    float r = _Offsets.w * c.a;
    vec3 sum = c.rgb;
    float weight = 1.0;
    for (int k = 0; k < 2; ++k)
    {
        if (k == 1 && !inner) break;
        float radius = k == 0 ? r : r * 0.5;
        int n = k == 0 ? ring : ring / 2;
        for (int i = 0; i < 12; ++i)
        {
            if (i >= n) break;
            float angle = 6.2831853 * float(i) / float(n);
            vec4 s = texture(_MainTex, uv + vec2(cos(angle), sin(angle)) * radius * texel);
            sum += s.rgb * s.a;
            weight += s.a;
        }
    }
    return vec4(sum / weight, c.a);
}
void main()
{
    vec2 uv = xlv_TEXCOORD0;

    _glesFragData0 = Disc(uv, 6, false);
}
#endif