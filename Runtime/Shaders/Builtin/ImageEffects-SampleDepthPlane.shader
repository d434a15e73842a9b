// One colour without lighting, with a caster pass so that the surface reaches the camera's depth
// texture: the image-effects sample's plane at known depths, which the depth-reading effects are checked on.
// Pass 0: out = _Color. The caster pass writes the surface's depth only.
Shader "Hidden/ImageEffects/SampleDepthPlane" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "RenderType"="Opaque" }
    LOD 100
    Pass {
        Program "vp" {
            SubProgram "gles3 " { "file:Unlit-Color.gles3.glsl" }
            SubProgram "gles " { "file:Unlit-Color.gles.glsl" }
            SubProgram "metal " { "file:Unlit-Color.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Unlit-Color.metal" }
        }
    }
    Pass {
        Name "SHADOWCASTER"
        Tags { "LightMode"="ShadowCaster" }
        Program "vp" {
            SubProgram "gles3 " { "file:Lit-ShadowCaster.gles3.glsl" }
            SubProgram "gles " { "file:Lit-ShadowCaster.gles.glsl" }
            SubProgram "metal " { "file:Lit-ShadowCaster.metal" }
        }
        Program "fp" {
            SubProgram "gles3 " { }
            SubProgram "gles " { }
            SubProgram "metal " { "file:Lit-ShadowCaster.metal" }
        }
    }
}
}
