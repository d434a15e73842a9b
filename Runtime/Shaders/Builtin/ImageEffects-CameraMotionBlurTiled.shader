// The tiled motion blur as three passes (tiles, neighbour maxima, reconstruction), the formulas of
// "Hidden/ImageEffects/CameraMotionBlur" passes 2, 3 and 4.
Shader "Hidden/ImageEffects/CameraMotionBlurTiled" {
Properties {
    _MainTex ("Texture", any) = "" {}
    _VelTex ("Velocities", 2D) = "black" {}
    _NeighbourMaxTex ("Neighbour maxima", 2D) = "black" {}
    _TileTexDebug ("Tile maxima", 2D) = "black" {}
    _NoiseTex ("Jitter", 2D) = "black" {}
}
SubShader {
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-MotionBlur-TileMax.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-TileMax.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-TileMax.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-MotionBlur-NeighbourMax.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-NeighbourMax.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-NeighbourMax.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-MotionBlur-Reconstruct.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-Reconstruct.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-Reconstruct.metal" }
        }
    }
}
Fallback Off
}
