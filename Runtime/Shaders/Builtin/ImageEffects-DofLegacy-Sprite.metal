#version 300 es
precision highp float;
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    vec4 _ArScale;
};
uniform sampler2D vtexture_0;
#define _Source vtexture_0
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec4 in_TEXCOORD0;
layout(location = 2) in vec4 in_TEXCOORD1;
out vec2 xlv_TEXCOORD0;
out vec4 xlv_COLOR;
void main()
{
    vec4 info = textureLod(_Source, in_TEXCOORD1.xy, 0.0);
    vec2 corner = (in_TEXCOORD0.xy - 0.5) * 2.0 * _ArScale.xy * info.a;
    gl_Position = vec4(in_POSITION.xy + corner * step(1e-4, dot(info.rgb, vec3(1.0))), 0.0, 1.0);
    xlv_TEXCOORD0 = in_TEXCOORD0.xy;
    xlv_COLOR = info;
}
#pragma entry fragment xlatMtlMain
layout(std140) uniform fbuffer_0 {
    float _Intensity;
};
uniform sampler2D ftexture_0;
#define _MainTex ftexture_0
in vec2 xlv_TEXCOORD0;
in vec4 xlv_COLOR;
out vec4 frag_data;
void main()
{
    frag_data = vec4(texture(_MainTex, xlv_TEXCOORD0).rgb * xlv_COLOR.rgb * _Intensity, 1.0);
}
