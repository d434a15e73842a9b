// The lit shader's base pass blended over the scene, its alpha times "_Fade" (1 opaque,
// 0 gone): the see-through copy of a prop that stands between the camera and the hero.
// Drawn after the opaque queue without writing depth, so what is behind it shows through;
// no further lights and no shadows.
Shader "Orvan/Lit Fade" {
Properties {
    _Color ("Color", Color) = (1,1,1,1)
    _MainTex ("Albedo (RGB)", 2D) = "white" {}
    _Fade ("Fade", Float) = 1
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    LOD 150
    Pass {
        Name "FORWARD"
        Tags { "LightMode"="ForwardBase" }
        ZWrite Off
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles3 " { "file:Lit-ForwardBase.gles3.glsl?FADE" }
            SubProgram "gles " { "file:Lit-ForwardBase.gles.glsl?FADE" }
            SubProgram "metal " { "file:Lit-Fade.metal" }
            SubProgram "gles3 " { "file:Lit-ForwardBase.gles3.glsl?FOG_EXP+FADE" Keywords { "FOG_EXP" } }
            SubProgram "gles " { "file:Lit-ForwardBase.gles.glsl?FOG_EXP+FADE" Keywords { "FOG_EXP" } }
            SubProgram "metal " { "file:Lit-Fade.metal?FOG_EXP" Keywords { "FOG_EXP" } }
            SubProgram "gles3 " { "file:Lit-ForwardBase.gles3.glsl?FOG_EXP2+FADE" Keywords { "FOG_EXP2" } }
            SubProgram "gles " { "file:Lit-ForwardBase.gles.glsl?FOG_EXP2+FADE" Keywords { "FOG_EXP2" } }
            SubProgram "metal " { "file:Lit-Fade.metal?FOG_EXP2" Keywords { "FOG_EXP2" } }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Lit-Fade.metal" }
            SubProgram "gles3 " { Keywords { "FOG_EXP" } }
            SubProgram "gles " { Keywords { "FOG_EXP" } }
            SubProgram "metal " { "file:Lit-Fade.metal?FOG_EXP" Keywords { "FOG_EXP" } }
            SubProgram "gles3 " { Keywords { "FOG_EXP2" } }
            SubProgram "gles " { Keywords { "FOG_EXP2" } }
            SubProgram "metal " { "file:Lit-Fade.metal?FOG_EXP2" Keywords { "FOG_EXP2" } }
        }
    }
}
}
