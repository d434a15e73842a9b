// Pass 0: out = (0, 0, 0, 0); the shafts' mask border.
Shader "Hidden/ImageEffects/SunShaftsClear" {
Properties {
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Clear.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Clear.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Clear.metal" }
        }
    }
}
Fallback Off
}
