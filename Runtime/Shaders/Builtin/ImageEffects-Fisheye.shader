// A lens bend. Pass 0, d = (uv - 0.5) * 2, I = _Intensity:
//   out = T(uv - ((1 - d.y^2) I.y d.x, (1 - d.x^2) I.x d.y)), T the bilinear source.
Shader "Hidden/ImageEffects/Fisheye" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _Intensity ("Intensity", Vector) = (0,0,0,0)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Fisheye.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Fisheye.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Fisheye.metal" }
        }
    }
}
Fallback Off
}
