// The simple curves' pass with a far response: near and far from the two channel tables (as the simple
// shader reads its one), mixed by the depth table at the depth buffer's value z:
// Pass 0: o = mix(near, far, _ZCurve(z * 255 / 256 + 0.5 / 256, 0.5).r), then the saturation of the simple pass.
Shader "Hidden/ImageEffects/ColorCorrectionCurves" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _RgbTex ("Channels", 2D) = "" {}
    _RgbDepthTex ("Far channels", 2D) = "" {}
    _ZCurve ("Depth", 2D) = "" {}
    _Saturation ("Saturation", Float) = 1
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-Curves-Depth.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-Curves-Depth.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-Curves-Depth.metal" }
        }
    }
}
Fallback Off
}
