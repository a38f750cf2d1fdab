/*
 * Writes the GLSL 3.30 text of the vertex and fragment shaders for one fixed-function state by
 * joining strings chosen from the bits of a D3D8GLShaderKey. The vertex shader transforms, lights
 * and fogs the vertex and prepares one coordinate per active stage; the fragment shader runs the
 * stages in order, then adds specular, applies fog and tests alpha. Most helpers return GLSL that
 * names variables declared earlier in main, so the order in which pieces are appended matters.
 * Constants come from the arrays uV (vertex) and uF (fragment), whose filling must follow the
 * slots used here.
 */
#include "platform/d3d8/gl/D3D8GLShaderSource.h"

#include "platform/d3d8/D3D8Format.h"

namespace d3d8gl {

namespace {

std::string num(int value) {
    return std::to_string(value);
}

std::string constant(const char* array, int index) {
    return std::string(array) + "[" + num(index) + "]";
}

// GLSL's mat4 takes its arguments as columns. Registers that hold the rows of a Direct3D matrix
// therefore make M * v equal to Direct3D's row vector times matrix, with no transpose.
std::string matrix4(int first) {
    return "mat4(uV[" + num(first) + "], uV[" + num(first + 1) + "], uV[" + num(first + 2) + "], uV[" +
           num(first + 3) + "])";
}

// A coordinate set as Direct3D hands it to a texture matrix: missing components after the given
// ones are 1 then 0, so that the third row of a matrix translates two-component coordinates.
std::string paddedTexCoord(DWORD fvf, UINT set) {
    // A stage may name a set the vertex lacks, and no aTex attribute is declared for it then; it
    // reads as a two-component coordinate at (0, 0).
    if (set >= d3d8FvfTexCount(fvf)) {
        return "vec4(0.0, 0.0, 1.0, 0.0)";
    }
    const std::string name = "aTex" + num(static_cast<int>(set));
    switch (d3d8FvfTexCoordSize(fvf, set)) {
    case 1:
        return "vec4(" + name + ".x, 1.0, 0.0, 0.0)";
    case 2:
        return "vec4(" + name + ".xy, 1.0, 0.0)";
    case 3:
        return "vec4(" + name + ".xyz, 1.0)";
    default:
        return name;
    }
}

// Material colour source: the material, or a vertex colour when colour vertex is on and the
// vertex carries it.
std::string materialSource(const D3D8GLShaderKey& key, DWORD source, int materialSlot) {
    // The fallback to the material also covers a selected vertex colour that the format lacks,
    // since its attribute is not declared then. Slots after kMaterial are 0 diffuse, 1 ambient, 2
    // specular, 3 emissive, as lighting() passes them.
    const bool colorVertex = (key.lighting & 2u) != 0;
    if (colorVertex && source == D3DMCS_COLOR1 && (key.fvf & D3DFVF_DIFFUSE)) {
        return "aDiffuse";
    }
    if (colorVertex && source == D3DMCS_COLOR2 && (key.fvf & D3DFVF_SPECULAR)) {
        return "aSpecular";
    }
    return constant("uV", kMaterial + materialSlot);
}

// Gives the share of the unfogged colour, 1 being no fog, without clamping: the callers clamp. In
// params, x is the start, y the end and z the density. Linear fog from 10 to 50 at distance 20
// gives (50 - 20) / (50 - 10) = 0.75. The params text gets a swizzle appended, so it must be a
// name or stand in parentheses.
std::string fogFactor(DWORD mode, const std::string& distance, const std::string& params) {
    switch (mode) {
    case D3DFOG_EXP:
        return "exp(-(" + distance + ") * " + params + ".z)";
    case D3DFOG_EXP2:
        return "exp(-pow((" + distance + ") * " + params + ".z, 2.0))";
    default:
        return "((" + params + ".y - (" + distance + ")) / (" + params + ".y - " + params + ".x))";
    }
}

// Emits one light's contribution as a block of its own, so that L, att and the other locals can be
// declared again for the next light. It adds to the three sums declared by lighting(). Slots from
// base: 0 diffuse, 1 specular, 2 ambient, 3 position with range in w, 4 direction with spot
// falloff in w, 5 attenuation factors, 6 cone cosines.
std::string lightTerm(const D3D8GLShaderKey& key, UINT index) {
    const DWORD type = (key.lights >> (2 * index)) & 3u;
    const int base = kLights + kLightSize * static_cast<int>(index);
    auto c = [&](int offset) { return constant("uV", base + offset); };
    std::string s = "    {\n";
    if (type == D3DLIGHT_DIRECTIONAL) {
        s += "        vec3 L = -normalize(" + c(4) + ".xyz);\n        float att = 1.0;\n";
    } else {
        s += "        vec3 toLight = " + c(3) + ".xyz - viewPos;\n";
        s += "        float d = length(toLight);\n";
        // A vertex exactly at the light has no direction; the zero vector avoids dividing by zero
        // and gives it no diffuse light.
        s += "        vec3 L = d > 0.0 ? toLight / d : vec3(0.0);\n";
        s += "        vec3 a = " + c(5) + ".xyz;\n";
        // Beyond the range the light adds nothing. Factors (1, 0, 0.01) at distance 10 give 1 / (1
        // + 0 + 1) = 0.5; the lower bound keeps all-zero factors from dividing by zero.
        s += "        float att = d > " + c(3) + ".w ? 0.0 : 1.0 / max(a.x + a.y * d + a.z * d * d, 1e-6);\n";
        if (type == D3DLIGHT_SPOT) {
            // rho is the cosine of the angle off the spot's axis, so larger means nearer the
            // centre: full light above cs.x, none at or below cs.y, a power curve between. With cs
            // = (0.9, 0.5), rho = 0.7 and falloff 1 the factor is 0.2 / 0.4 = 0.5.
            s += "        float rho = dot(-L, normalize(" + c(4) + ".xyz));\n";
            s += "        vec2 cs = " + c(6) + ".xy;\n";
            s += "        float spot = rho > cs.x ? 1.0 : (rho <= cs.y ? 0.0 : pow(max((rho - cs.y) / "
                 "max(cs.x - cs.y, 1e-6), 0.0), " +
                 c(4) + ".w));\n";
            s += "        att *= spot;\n";
        }
    }
    s += "        ambientSum += " + c(2) + ".rgb * att;\n";
    s += "        float nl = max(dot(N, L), 0.0);\n";
    s += "        diffuseSum += " + c(0) + ".rgb * nl * att;\n";
    if (key.lighting & 4u) {
        // Lighting happens in view space with the eye at the origin. Bit 3 asks for the true
        // direction to the eye at each vertex; otherwise one fixed direction towards the viewer,
        // along -z, serves them all.
        const std::string toViewer = (key.lighting & 8u) ? "normalize(-viewPos)" : "vec3(0.0, 0.0, -1.0)";
        s += "        vec3 H = normalize(L + " + toViewer + ");\n";
        // The test on nl keeps highlights off surfaces turned away from the light, where N and H
        // can still point the same way.
        s += "        if (nl > 0.0) specularSum += " + c(1) + ".rgb * pow(max(dot(N, H), 0.0), " +
             constant("uV", kMaterialPower) + ".x) * att;\n";
    }
    s += "    }\n";
    return s;
}

// Overwrites the diffuse and specular variables that vertexSource declared, so it must come after
// them and after viewPos and viewNormal. The four colour sources are 2-bit fields of the lighting
// word, from bit 5 upwards.
std::string lighting(const D3D8GLShaderKey& key) {
    const DWORD lit = key.lighting;
    std::string s;
    s += "    vec3 N = viewNormal;\n";
    s += "    vec4 mDiffuse = " + materialSource(key, (lit >> 5) & 3u, 0) + ";\n";
    s += "    vec4 mSpecular = " + materialSource(key, (lit >> 7) & 3u, 2) + ";\n";
    s += "    vec4 mAmbient = " + materialSource(key, (lit >> 9) & 3u, 1) + ";\n";
    s += "    vec4 mEmissive = " + materialSource(key, (lit >> 11) & 3u, 3) + ";\n";
    s += "    vec3 ambientSum = vec3(0.0);\n    vec3 diffuseSum = vec3(0.0);\n    vec3 specularSum = "
         "vec3(0.0);\n";
    const UINT count = (key.lights >> 16) & 0xFu;
    for (UINT i = 0; i < count; ++i) {
        s += lightTerm(key, i);
    }
    // Alpha comes from the diffuse source alone; lights change only the colour.
    s += "    diffuse = vec4(clamp(mEmissive.rgb + mAmbient.rgb * (" + constant("uV", kAmbient) +
         ".rgb + ambientSum) + mDiffuse.rgb * diffuseSum, 0.0, 1.0), clamp(mDiffuse.a, 0.0, 1.0));\n";
    // Keeps the vertex's own specular alpha, because the fog code that follows may read it as the
    // fog factor.
    s += "    specular = vec4(clamp(mSpecular.rgb * specularSum, 0.0, 1.0), specular.a);\n";
    return s;
}

// Coordinate word: bits 0-2 the set, bits 3-4 the generation (1 view normal, 2 view position, 3
// reflection), bits 5-7 the component count of the transform (0 for no matrix), bit 8 projection.
// The pretransformed path declares viewPos and viewNormal as zero so that generated coordinates
// still compile there.
std::string texCoords(const D3D8GLShaderKey& key) {
    std::string s;
    const UINT stages = key.activeStages();
    for (UINT stage = 0; stage < stages; ++stage) {
        const DWORD coords = key.coords[stage];
        const UINT set = coords & 7u;
        const DWORD generation = (coords >> 3) & 3u;
        const DWORD count = (coords >> 5) & 7u;
        const bool projected = (coords >> 8) & 1u;
        const std::string out = "vTex" + num(static_cast<int>(stage));
        std::string input;
        switch (generation) {
        case 1:
            input = "vec4(viewNormal, 1.0)";
            break;
        case 2:
            input = "vec4(viewPos, 1.0)";
            break;
        case 3:
            input = "vec4(reflect(normalize(viewPos), viewNormal), 1.0)";
            break;
        default:
            input = paddedTexCoord(key.fvf, set);
            break;
        }
        s += "    {\n        vec4 t = " + input + ";\n";
        if (count != 0) {
            // Each stage owns four registers, so stage 2 starts at kTextureMatrices + 8.
            s += "        t = " + matrix4(kTextureMatrices + 4 * static_cast<int>(stage)) + " * t;\n";
        }
        // The last counted component becomes the divisor: a count of 3 stores t[2] in w, and the
        // fragment shader divides by it. Other stages store 1, which makes that division harmless.
        // The range check also keeps the index inside a vec4.
        if (projected && count >= 2 && count <= 4) {
            s += "        " + out + " = vec4(t.xy, 0.0, t[" + num(static_cast<int>(count) - 1) + "]);\n";
        } else {
            s += "        " + out + " = vec4(t.xy, 0.0, 1.0);\n";
        }
        s += "    }\n";
    }
    return s;
}

std::string interpolation(const D3D8GLShaderKey& key) {
    return (key.misc & kD3D8GLFlat) ? "flat " : "";
}

// Both shaders take their declarations from here, so names, types and qualifiers agree across the
// stage boundary. Flat shading affects the two colours only; fog and coordinates are still
// interpolated.
std::string varyings(const D3D8GLShaderKey& key, const char* direction) {
    std::string s = interpolation(key) + direction + " vec4 vDiffuse;\n";
    s += interpolation(key) + direction + " vec4 vSpecular;\n";
    s += std::string(direction) + " float vFog;\n";
    for (UINT stage = 0; stage < key.activeStages(); ++stage) {
        s += std::string(direction) + " vec4 vTex" + num(static_cast<int>(stage)) + ";\n";
    }
    return s;
}

// One texture argument with its modifiers, as a vec4 expression.
std::string argument(DWORD arg, UINT stage) {
    std::string value;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        value = "vDiffuse";
        break;
    case D3DTA_CURRENT:
        // Nothing precedes stage 0, so its current colour is the diffuse one.
        value = stage == 0 ? "vDiffuse" : "cur";
        break;
    case D3DTA_TEXTURE:
        value = "tex";
        break;
    case D3DTA_TFACTOR:
        value = constant("uF", kTextureFactor);
        break;
    case D3DTA_SPECULAR:
        value = "vSpecular";
        break;
    default:
        value = "temp";
        break;
    }
    // Replication must come before the complement: with both set the result is one minus alpha in
    // every component. The parentheses let operation() append a swizzle to the whole expression.
    if (arg & D3DTA_ALPHAREPLICATE) {
        value = value + ".aaaa";
    }
    if (arg & D3DTA_COMPLEMENT) {
        value = "(vec4(1.0) - " + value + ")";
    }
    return value;
}

// The result of one stage operation on the components `sw` (".rgb" or ".a").
std::string operation(DWORD packed, UINT stage, const std::string& sw) {
    // Packed word: bits 0-4 the operation, then three 6-bit arguments from bit 5 (first), bit 11
    // (second) and bit 17 (third, a0). Bit 23 picks the destination and is read by fragmentSource.
    const DWORD op = packed & 0x1F;
    const std::string a1 = argument((packed >> 5) & 0x3F, stage) + sw;
    const std::string a2 = argument((packed >> 11) & 0x3F, stage) + sw;
    const std::string a0 = argument((packed >> 17) & 0x3F, stage) + sw;
    const std::string current = argument(D3DTA_CURRENT, stage) + sw;
    auto sat = [](const std::string& e) { return "clamp(" + e + ", 0.0, 1.0)"; };
    // The factor weighs the first argument: 0.25 gives a quarter of a1 and three quarters of a2.
    auto blend = [&](const std::string& factor) { return "mix(" + a2 + ", " + a1 + ", " + factor + ")"; };
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return sat(a1 + " * " + a2);
    case D3DTOP_MODULATE2X:
        return sat(a1 + " * " + a2 + " * 2.0");
    case D3DTOP_MODULATE4X:
        return sat(a1 + " * " + a2 + " * 4.0");
    case D3DTOP_ADD:
        return sat(a1 + " + " + a2);
    case D3DTOP_ADDSIGNED:
        // The bias lets a2 darken as well as brighten: 0.7 + 0.6 - 0.5 = 0.8, while 0.7 + 0.2 -
        // 0.5 = 0.4.
        return sat(a1 + " + " + a2 + " - 0.5");
    case D3DTOP_ADDSIGNED2X:
        return sat("2.0 * (" + a1 + " + " + a2 + " - 0.5)");
    case D3DTOP_SUBTRACT:
        return sat(a1 + " - " + a2);
    case D3DTOP_ADDSMOOTH:
        // Approaches 1 without passing it for inputs in range: 0.5 + 0.5 * (1 - 0.5) = 0.75.
        return sat(a1 + " + " + a2 + " * (1.0 - " + a1 + ")");
    case D3DTOP_BLENDDIFFUSEALPHA:
        return blend("vDiffuse.a");
    case D3DTOP_BLENDTEXTUREALPHA:
        return blend("tex.a");
    case D3DTOP_BLENDFACTORALPHA:
        return blend(constant("uF", kTextureFactor) + ".a");
    case D3DTOP_BLENDCURRENTALPHA:
        return blend(argument(D3DTA_CURRENT, stage) + ".a");
    case D3DTOP_BLENDTEXTUREALPHAPM:
        return sat(a1 + " + " + a2 + " * (1.0 - tex.a)");
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        // a1 already carries the swizzle, so the argument text is built afresh to reach its alpha.
        return sat(a1 + " + " + argument((packed >> 5) & 0x3F, stage) + ".a * " + a2);
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return sat(a1 + " * " + a2 + " + " + argument((packed >> 5) & 0x3F, stage) + ".a");
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return sat(a1 + " + (1.0 - " + argument((packed >> 5) & 0x3F, stage) + ".a) * " + a2);
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return sat("(1.0 - " + a1 + ") * " + a2 + " + " + argument((packed >> 5) & 0x3F, stage) + ".a");
    case D3DTOP_DOTPRODUCT3: {
        // Uses the colour parts of both arguments even for the alpha operation. Taking off 0.5 and
        // scaling by 4 equals a dot product of vectors stretched to [-1, 1]: two arguments of
        // (0.5, 0.5, 1) give 4 * 0.25 = 1. The scalar is repeated over three components for a
        // colour.
        const std::string dot = "clamp(4.0 * dot(" + argument((packed >> 5) & 0x3F, stage) + ".rgb - 0.5, " +
                                argument((packed >> 11) & 0x3F, stage) + ".rgb - 0.5), 0.0, 1.0)";
        return sw == ".a" ? dot : "vec3(" + dot + ")";
    }
    case D3DTOP_MULTIPLYADD:
        return sat(a0 + " + " + a1 + " * " + a2);
    case D3DTOP_LERP:
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default:
        // Disabled alpha with an enabled colour operation, and bump mapping: current passes on.
        return current;
    }
}

// Returns a GLSL condition that is true when the pixel passes.
std::string compare(DWORD func, const std::string& a, const std::string& b) {
    switch (func) {
    case D3DCMP_NEVER:
        return "false";
    case D3DCMP_LESS:
        return a + " < " + b;
    case D3DCMP_EQUAL:
        return a + " == " + b;
    case D3DCMP_LESSEQUAL:
        return a + " <= " + b;
    case D3DCMP_GREATER:
        return a + " > " + b;
    case D3DCMP_NOTEQUAL:
        return a + " != " + b;
    case D3DCMP_GREATEREQUAL:
        return a + " >= " + b;
    default:
        return "true";
    }
}

} // namespace

// Declares only the attributes that the vertex format carries; later code tests the same format
// bits before naming one of them.
std::string vertexSource(const D3D8GLShaderKey& key) {
    const DWORD fvf = key.fvf;
    std::string s = "#version 330 core\n";
    s += "layout(location = " + num(kPositionAttribute) + ") in vec4 aPos;\n";
    if (fvf & D3DFVF_NORMAL) {
        s += "layout(location = " + num(kNormalAttribute) + ") in vec3 aNormal;\n";
    }
    if (fvf & D3DFVF_DIFFUSE) {
        s += "layout(location = " + num(kDiffuseAttribute) + ") in vec4 aDiffuse;\n";
    }
    if (fvf & D3DFVF_SPECULAR) {
        s += "layout(location = " + num(kSpecularAttribute) + ") in vec4 aSpecular;\n";
    }
    if (fvf & D3DFVF_PSIZE) {
        s += "layout(location = " + num(kPointSizeAttribute) + ") in float aPointSize;\n";
    }
    // Declared as vec4 whatever the stored size; paddedTexCoord reads just the components the
    // format has.
    for (UINT set = 0; set < d3d8FvfTexCount(fvf); ++set) {
        s += "layout(location = " + num(kTexCoordAttribute + static_cast<int>(set)) + ") in vec4 aTex" +
             num(static_cast<int>(set)) + ";\n";
    }
    s += "uniform vec4 uV[" + num(kVertexConstants) + "];\n";
    s += varyings(key, "out");
    s += "void main() {\n";
    s += std::string("    vec4 diffuse = ") + ((fvf & D3DFVF_DIFFUSE) ? "aDiffuse" : "vec4(1.0)") + ";\n";
    // A vertex without a specular colour has black with zero alpha there: its fog factor is 0.
    s += std::string("    vec4 specular = ") + ((fvf & D3DFVF_SPECULAR) ? "aSpecular" : "vec4(0.0)") + ";\n";
    const std::string viewport = constant("uV", kViewport);
    const std::string depth = constant("uV", kDepth);
    if (key.pretransformed()) {
        // Screen pixels back to clip space: pixel centres on integers, w = 1 / rhw.
        s += "    float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;\n";
        // viewport.xy scales pixels to clip units and zw is the origin. With x = 2 / 640 and
        // origin 0, pixel 0 maps to 0.5 * 2 / 640 - 1, the centre of the first column. Y is not
        // negated, as rows already run top-down.
        s += "    vec2 ndc = (aPos.xy + 0.5 - " + viewport + ".zw) * " + viewport + ".xy - 1.0;\n";
        // Multiplying by w cancels GL's own division by w, while w itself stays available for
        // perspective-correct interpolation.
        s += "    gl_Position = vec4(ndc * w, (2.0 * (aPos.z - " + depth + ".z) - 1.0) * w, w);\n";
        s += "    vec3 viewPos = vec3(0.0);\n    vec3 viewNormal = vec3(0.0);\n";
    } else {
        s += "    vec4 p = vec4(aPos.xyz, 1.0);\n";
        s += "    vec4 clip = " + matrix4(kWorldViewProjection) + " * p;\n";
        // Rows of the target run top-down in GL too, pixel centres move by half a pixel, and the
        // [0, 1] depth goes through the viewport's depth range and the z-bias.
        s += "    gl_Position = vec4(clip.x + clip.w * " + viewport + ".x * 0.5, -clip.y + clip.w * " +
             viewport + ".y * 0.5, 2.0 * (" + depth + ".x * clip.w + clip.z * " + depth + ".y - " + depth +
             ".z * clip.w) - clip.w, clip.w);\n";
        s += "    vec3 viewPos = (" + matrix4(kWorldView) + " * p).xyz;\n";
        if (fvf & D3DFVF_NORMAL) {
            s += "    vec3 viewNormal = mat3(uV[" + num(kNormalMatrix) + "].xyz, uV[" +
                 num(kNormalMatrix + 1) + "].xyz, uV[" + num(kNormalMatrix + 2) + "].xyz) * aNormal;\n";
            // Normalising a zero vector is undefined in GLSL, so a zero normal is left as it is.
            s += "    if (dot(viewNormal, viewNormal) > 0.0) viewNormal = normalize(viewNormal);\n";
        } else {
            s += "    vec3 viewNormal = vec3(0.0);\n";
        }
        if (key.lighting & 1u) {
            s += lighting(key);
        }
    }
    s += "    vFog = 1.0;\n";
    const DWORD fog = key.fog;
    if (fog & 1u) {
        const DWORD tableMode = (fog >> 1) & 3u;
        const DWORD vertexMode = (fog >> 3) & 3u;
        // With table fog on, the fragment shader works out the factor itself and vFog keeps its
        // 1.0.
        if (tableMode == D3DFOG_NONE) {
            // Pretransformed vertices have no view position to measure, so they take the factor
            // from specular alpha, as do vertices with no vertex fog mode. Bit 5 selects the true
            // distance from the eye instead of the depth along z.
            if (vertexMode != D3DFOG_NONE && !key.pretransformed()) {
                const std::string distance = (fog & 32u) ? "length(viewPos)" : "viewPos.z";
                s += "    vFog = clamp(" + fogFactor(vertexMode, distance, constant("uV", kVertexFog)) +
                     ", 0.0, 1.0);\n";
            } else {
                s += "    vFog = specular.a;\n";
            }
        }
    }
    s += "    gl_PointSize = " + std::string((fvf & D3DFVF_PSIZE) ? "aPointSize" : depth + ".w") + ";\n";
    s += "    vDiffuse = diffuse;\n    vSpecular = specular;\n";
    s += texCoords(key);
    s += "}\n";
    return s;
}

std::string fragmentSource(const D3D8GLShaderKey& key) {
    std::string s = "#version 330 core\n";
    s += varyings(key, "in");
    const UINT stages = key.activeStages();
    for (UINT stage = 0; stage < stages; ++stage) {
        s += "uniform sampler2D uTex" + num(static_cast<int>(stage)) + ";\n";
    }
    s += "uniform vec4 uF[" + num(kFragmentConstants) + "];\n";
    s += "out vec4 oColor;\n";
    // With no active stage the loop adds nothing, and the diffuse colour goes straight on to
    // specular, fog and the alpha test.
    s += "void main() {\n    vec4 cur = vDiffuse;\n    vec4 temp = vec4(0.0);\n    vec4 tex;\n";
    for (UINT stage = 0; stage < stages; ++stage) {
        const std::string n = num(static_cast<int>(stage));
        if (key.misc & (1u << (8 + stage))) {
            // Division by w happens per pixel, because a quotient formed at the vertices would not
            // interpolate correctly.
            s += "    tex = texture(uTex" + n + ", vTex" + n + ".xy / vTex" + n + ".w);\n";
        } else {
            // An untextured stage still runs its operations and reads white, so modulating by the
            // texture changes nothing.
            s += "    tex = vec4(1.0);\n";
        }
        // The colour word's bit 23 decides the destination for both colour and alpha. A stage that
        // writes temp leaves cur as it was for the next one.
        const std::string target = (key.colorOp[stage] & (1u << 23)) ? "temp" : "cur";
        // Colour and alpha are both computed before the destination is written, so the alpha
        // operation sees the values from before this stage.
        s += "    {\n        vec3 c = " + operation(key.colorOp[stage], stage, ".rgb") + ";\n";
        s += "        float a = " + operation(key.alphaOp[stage], stage, ".a") + ";\n";
        s += "        " + target + " = vec4(c, a);\n    }\n";
    }
    if (key.misc & kD3D8GLSpecularAdd) {
        s += "    cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);\n";
    }
    if (key.fog & 1u) {
        const DWORD tableMode = (key.fog >> 1) & 3u;
        // The register holds the alpha reference in x and fog start, end and density in yzw. The
        // swizzle moves them to the x, y, z places that fogFactor reads.
        const std::string params = constant("uF", kAlphaFog) + ".yzww";
        if (tableMode != D3DFOG_NONE) {
            // gl_FragCoord.w is the reciprocal of clip w, so inverting it gives back the eye
            // distance of a perspective projection.
            const std::string distance =
                (key.fog & kD3D8GLPixelFogW) ? "1.0 / gl_FragCoord.w" : "gl_FragCoord.z";
            s += "    float f = clamp(" + fogFactor(tableMode, distance, "(" + params + ")") +
                 ", 0.0, 1.0);\n";
        } else {
            s += "    float f = clamp(vFog, 0.0, 1.0);\n";
        }
        // A factor of 1 keeps the pixel's colour and 0 gives pure fog colour. Alpha is left alone,
        // so fog cannot change the alpha test below.
        s += "    cur.rgb = mix(" + constant("uF", kFogColor) + ".rgb, cur.rgb, f);\n";
    }
    const DWORD alphaFunc = (key.misc >> 1) & 0xFu;
    if (alphaFunc != 0) {
        // Compared at the precision of an 8-bit target.
        s += "    float alpha8 = floor(clamp(cur.a, 0.0, 1.0) * 255.0 + 0.5);\n";
        // Alpha 0.5 becomes floor(127.5 + 0.5) = 128, so the reference in x has to be on the 0 to
        // 255 scale. Whole numbers on both sides make the equality tests exact.
        s += "    if (!(" + compare(alphaFunc, "alpha8", constant("uF", kAlphaFog) + ".x") + ")) discard;\n";
    }
    s += "    oColor = cur;\n}\n";
    return s;
}

} // namespace d3d8gl
