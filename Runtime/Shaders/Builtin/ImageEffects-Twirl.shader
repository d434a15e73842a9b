// A twist round a centre, o = uv - _CenterRadius.xy and p = clamp(1 - |o / _CenterRadius.zw|, 0, 1).
// Pass 0: out = t(mix(o, (_RotationMatrix * o).xy, p) + _CenterRadius.xy).
Shader "Hidden/ImageEffects/Twirl" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _CenterRadius ("Centre and radius", Vector) = (0.5,0.5,0.3,0.3)
    _Angle ("Angle", Float) = 0
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Twirl.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Twirl.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Twirl.metal" }
        }
    }
}
Fallback Off
}
