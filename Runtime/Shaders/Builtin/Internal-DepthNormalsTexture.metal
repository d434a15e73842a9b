#version 300 es
precision highp float;
// Hidden/Internal-DepthNormalsTexture (Internal-DepthNormalsTexture) in the Metal stand-in's dialect: the sums of Internal-DepthNormalsTexture.gles3.glsl, constants in blocks.
#pragma entry vertex xlatMtlMain
layout(std140) uniform vbuffer_0 {
    mat4 glstate_matrix_mvp;
    mat4 glstate_matrix_modelview0;
    mat4 glstate_matrix_invtrans_modelview0;
    vec4 _ProjectionParams;
};
layout(location = 0) in vec4 in_POSITION;
layout(location = 1) in vec3 in_NORMAL;
out highp vec4 xlv_NORMALDEPTH;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION;
    xlv_NORMALDEPTH.xyz = (glstate_matrix_invtrans_modelview0 * vec4(in_NORMAL, 0.0)).xyz;
    // Linear depth as a fraction of the far plane.
    xlv_NORMALDEPTH.w = -(glstate_matrix_modelview0 * in_POSITION).z * _ProjectionParams.w;
}
#pragma entry fragment xlatMtlMain
precision highp float;
in highp vec4 xlv_NORMALDEPTH;
out highp vec4 _glesFragData0;
void main()
{
    vec3 n = normalize(xlv_NORMALDEPTH.xyz);
    const float scale = 1.7777;
    vec2 enc = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
    vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_NORMALDEPTH.w, 0.0, 0.999999));
    depth.x -= depth.y / 255.0;
    _glesFragData0 = vec4(enc, depth);
}
