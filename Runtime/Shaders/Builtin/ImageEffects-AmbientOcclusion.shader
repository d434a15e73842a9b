// Screen-space occlusion from the depth-and-normals texture; z = its depth (ba) * far, P = _Params (radius, bias, 1 / falloff, strength).
// Passes 0, 1, 2 (8, 14, 26 taps round a turn from _RandomTexture): a tap nearer by dz > P.y occludes clamp(1 - dz P.z, 0, 1)^2;
//   out = clamp(1 - mean occlusion * P.w, 0, 1). Pass 3: 1-4-6-4-1 of _SSAO along _TexelOffsetScale.xy.
// Pass 4: out.rgb = rgb * _SSAO(uv).r.
Shader "Hidden/ImageEffects/AmbientOcclusion" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _SSAO ("Visible", 2D) = "white" {}
    _RandomTexture ("Jitter", 2D) = "grey" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Occlusion-8.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Occlusion-8.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Occlusion-8.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Occlusion-14.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Occlusion-14.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Occlusion-14.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Occlusion-26.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Occlusion-26.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Occlusion-26.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Occlusion-Blur.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Occlusion-Blur.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Occlusion-Blur.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Occlusion-Apply.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Occlusion-Apply.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Occlusion-Apply.metal" }
        }
    }
}
Fallback Off
}
