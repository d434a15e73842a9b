// Screen-space obscurance from the depth texture. z the linear depth at uv (1 / (_ZBufferParams.z d + w)).
// Pass 0: eight taps on a jittered spiral of radius _Radius / z (in texture units, _Rand turning it); a tap nearer by dz < _Radius
//   occludes 1 - dz^2 / _Radius2; out = clamp(1 - mean occlusion * _Intensity, 0, 1) (the visible share).
// Pass 1: 1-4-6-4-1 along _Axis, _BlurFilterDistance texels apart. Pass 2: out.rgb = rgb * _AOTex(uv).r. Passes 3 and 4 copy
// (4 the upsampling of a reduced estimate).
Shader "Hidden/ImageEffects/AmbientObscurance" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _AOTex ("Visible", 2D) = "white" {}
    _Rand ("Jitter", 2D) = "grey" {}
    _Radius ("Radius", Float) = 0.2
    _Radius2 ("Radius squared", Float) = 0.04
    _Intensity ("Intensity", Float) = 0.5
    _BlurFilterDistance ("Blur", Float) = 1.25
    _Axis ("Axis", Vector) = (1,0,0,0)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Obscurance-Estimate.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Obscurance-Estimate.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Obscurance-Estimate.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Obscurance-Blur.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Obscurance-Blur.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Obscurance-Blur.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Obscurance-Apply.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Obscurance-Apply.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Obscurance-Apply.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-PassCopy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-PassCopy.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-PassCopy.metal" }
        }
    }
}
Fallback Off
}
