// Motion blur from the camera's motion. Velocities v are in velocity-buffer pixels (_VelocityTexel = (1/w, 1/h, w, h)), limited to
// length _MaxVelocity (k); a tap set is the ten offsets t_i = (i + 0.5) / 10 - 0.5 (+ jitter / 10) along a motion.
// Pass 0 (velocity): P = _ToPrevViewProjCombined (uv 2 - 1, depth 2 - 1, 1); v = limit((uv - (P.xy / P.w / 2 + 1/2)) size _VelocityScale, k);
//   out = (v, 0, 1), v = 0 when |v| < _MinVelocity.  Pass 1 (show): out = (|v| _DisplayVelocityScale / k, 0, 1).
// Pass 2 (tiles): the longest v of the k x k velocity texels under each tile. Pass 3: the longest of each tile's 3 x 3 tiles.
// Pass 4 (tiled): n = the neighbour maximum at uv (c when |n| < 0.5); out.rgb = (c + sum w_i s_i) / (1 + sum w_i), s_i = T(uv + n t_i),
//   w_i = clamp(|v(s_i)| / 2 - |t_i| |n| + 1, 0, 1) clamp(1 - (z_i - z) / _SoftZDistance, 0, 1). Pass 7: the same along uv's own v when |v| >= 0.5.
// Pass 5 (single): out.rgb = (c + sum T(uv + v t_i)) / 11 along uv's own v (c when |v| < 0.5). Pass 6 (camera motion): the same mean along
//   limit((D.y + D.z, D.x) + D.w (uv - 1/2) 2, k) source pixels, D = _BlurDirectionPacked. out.a = c.a.
Shader "Hidden/ImageEffects/CameraMotionBlur" {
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
            SubProgram "gles3 " { "file:ImageEffects-MotionBlur-Velocity.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-Velocity.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-Velocity.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-MotionBlur-Show.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-Show.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-Show.metal" }
        }
    }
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
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-MotionBlur-Single.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-Single.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-Single.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-MotionBlur-Camera.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-Camera.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-Camera.metal" }
        }
    }
    Pass {
        ZTest Always
        Cull Off
        ZWrite Off
        Program "vp" {
            SubProgram "gles3 " { "file:ImageEffects-MotionBlur-ReconstructOwn.gles3.glsl" }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-ReconstructOwn.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "metal " { "file:ImageEffects-MotionBlur-ReconstructOwn.metal" }
        }
    }
}
Fallback Off
}
