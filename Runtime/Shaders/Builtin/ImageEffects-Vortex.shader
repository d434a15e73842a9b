// A whirl round a centre, o and p as the twirl's, a = p * p * _Angle (radians).
// Pass 0: out = t(rotate(o, a) + _CenterRadius.xy).
Shader "Hidden/ImageEffects/Vortex" {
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
            SubProgram "gles3 " { "file:ImageEffects-Vortex.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Vortex.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Vortex.metal" }
        }
    }
}
Fallback Off
}
