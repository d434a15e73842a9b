// A five-tap blur along one direction. Pass 0, o = _Offsets.xy (in texture coordinates):
//   out = (t(uv - 2o) + 4 t(uv - o) + 6 t(uv) + 4 t(uv + o) + t(uv + 2o)) / 16
Shader "Hidden/ImageEffects/SeparableBlur" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _Offsets ("Offsets", Vector) = (0,0,0,0)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-SeparableBlur.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-SeparableBlur.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-SeparableBlur.metal" }
        }
    }
}
Fallback Off
}
