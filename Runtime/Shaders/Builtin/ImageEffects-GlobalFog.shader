// Fog laid over the image from the depth texture. The quad's corners carry the rays to the far plane's corners
// (rows of _FrustumCornersWS); lin = 1 / (_ZBufferParams.x d + _ZBufferParams.y), dir = lin * ray, far = 1 / (z + w) of _ZBufferParams.
// Distance: g = |dir| when _SceneFogMode.y is 1 (radial), else lin * far; plus _DistanceParams.x (minus the offset).
// Height (H = _HeightParams: top, camera y - top, k, falloff / 2), p = camera y + dir.y - H.x:
//   g += max(-|dir| H.w (H.z (p + H.y) - m * m / |dir.y|), 0), m = min((1 - 2 H.z) p, 0).
// f by the scene's mode (P = _SceneFogParams): 1 linear g P.z + P.w, 2 exp2(-P.y g), 3 exp2(-(P.x g)^2), else 1; clamped to 0..1.
// out.rgb = mix(_FogColor.rgb, in.rgb, f); out.a = in.a. Pass 0 distance and height, 1 distance, 2 height.
Shader "Hidden/ImageEffects/GlobalFog" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _FogColor ("Fog colour", Color) = (0.5,0.5,0.5,1)
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-GlobalFog-Both.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-GlobalFog-Both.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-GlobalFog-Both.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-GlobalFog-Distance.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-GlobalFog-Distance.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-GlobalFog-Distance.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-GlobalFog-Height.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-GlobalFog-Height.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-GlobalFog-Height.metal" }
        }
    }
}
Fallback Off
}
