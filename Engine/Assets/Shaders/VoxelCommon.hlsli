// The voxel pass's bindings and its ray march of the colour volume, shared by the pixel shaders
// with and without shadows.
#ifndef KESTAMOR_VOXEL_COMMON_HLSLI
#define KESTAMOR_VOXEL_COMMON_HLSLI
#include "Common.hlsli"

// One voxel-model record: members are scalars so that the layout is the 32 bytes the CPU writes.
struct ModelRecord
{
    float m_PositionX, m_PositionY, m_PositionZ;
    float m_HalfX, m_HalfY, m_HalfZ;
    uint m_uiModelHandle;
    float m_fCameraDistance;
};
StructuredBuffer<ModelRecord> g_Models : register(t0);
// The colour volume: one colour word a cell (red in the low byte), 0 for an empty cell. It is read
// as plain 32-bit words and unpacked here.
RWBuffer<uint> g_Volume : register(u0);
// The particle nearest the camera at each pixel: its distance (0 for none) and its packed colour.
Texture2D<float2> g_Particles : register(t1);
SamplerState g_PointSampler : register(s0);
// After a header (the box of cells that holds every solid cell, which the walks take from the camera
// data), from word kBrickHeader on one word a brick of kBrickSize^3 cells (x fastest), see
// BrickWord. Only read; bound for unordered access because the shader-resource registers after t1
// belong to the model heap's unbounded table, and typed as the volume is: the software device reads
// a typed buffer for all pixels of a group at once, a structured one pixel by pixel.
RWBuffer<uint> g_Bricks : register(u1);
#ifdef VOXEL_NEAREST_HITS
// The nearest depth written so far at each pixel of the image being drawn (its bits: depths are
// never negative, so their order is the words' order), after a header whose first word is the
// image's width. The pass sets every pixel's word to all bits before each image with shadows and
// particles.
// Declared only by the shaders that write it: a store the code names is bound even where no pixel
// can reach it, and the software device finishes what it has drawn before every further draw while
// a store that may be written is bound.
RWStructuredBuffer<uint> g_NearestHits : register(u2);
#endif

static const uint kBrickSize = 8;
static const uint kOccupiedBit = 0x80000000u;
static const uint kCoveredBit = 0x40000000u;
static const uint kBrickHeader = 8;
static const uint kMaxSteps = 768;
static const uint kMaxShadowSteps = 384;
static const uint kNearestHitsHeader = 4;

struct VoxelVertex
{
    float4 m_Position : SV_Position;
    float3 m_World : WORLD;
    // The record's box in cell space, cut to the volume: handed down by the vertex stage, so that no
    // pixel reads the record.
    nointerpolation float3 m_Lower : LOWER;
    nointerpolation float3 m_Upper : UPPER;
};

// The depth written is never nearer than the box face drawn (see the vertex stage; a particle in
// front of the face is written at the face): a device that takes the bound may test depth before
// the pixel stage.
struct VoxelOutput
{
    float4 m_Color : SV_Target0;
    float m_Depth : SV_DepthGreaterEqual;
};

float3 ModelCenter(ModelRecord model)
{
    return float3(model.m_PositionX, model.m_PositionY, model.m_PositionZ);
}

float3 ModelHalf(ModelRecord model)
{
    return float3(model.m_HalfX, model.m_HalfY, model.m_HalfZ);
}

// The colour word of a cell inside the volume (the walks keep to it: no bounds test of its own).
uint CellWord(int3 cell)
{
    return g_Volume[uint(cell.x) + g_VolumeSize.x * (uint(cell.y) + g_VolumeSize.y * uint(cell.z))];
}

float4 CellColor(int3 cell)
{
    return UnpackColor(CellWord(cell));
}

// The stretch of a ray inside a box, and the outward normal of the face it enters through.
struct BoxSpan
{
    // m_Enter > m_Leave when the ray misses the box.
    float m_Enter;
    float m_Leave;
    float3 m_EntryNormal;
};

BoxSpan IntersectBox(float3 origin, float3 direction, float3 lower, float3 upper)
{
    float3 inverse = 1.0 / direction;
    float3 a = (lower - origin) * inverse;
    float3 b = (upper - origin) * inverse;
    float3 near = min(a, b);
    float3 far = max(a, b);
    BoxSpan span;
    span.m_Enter = max(max(near.x, near.y), near.z);
    span.m_Leave = min(min(far.x, far.y), far.z);
    if (near.x >= near.y && near.x >= near.z)
        span.m_EntryNormal = float3(-sign(direction.x), 0.0, 0.0);
    else if (near.y >= near.z)
        span.m_EntryNormal = float3(0.0, -sign(direction.y), 0.0);
    else
        span.m_EntryNormal = float3(0.0, 0.0, -sign(direction.z));
    return span;
}

// One axis-aligned grid walk (cells, or bricks of cells) along a ray through a range of the grid:
// the grid cell the ray is in, the ray distance of the next boundary on each axis, the distance
// between boundaries, and on each axis the cell just past the range's side the walk moves towards.
struct GridWalk
{
    int3 m_Cell;
    float3 m_Next;
    float3 m_Delta;
    int3 m_Step;
    int3 m_Exit;
};

// The parts of a walk that depend only on the ray's direction and the grid's spacing: set once a
// ray, not each time a walk of the same grid starts again along it.
GridWalk PrepareWalk(float3 direction, float spacing)
{
    GridWalk walk;
    walk.m_Step = int3(sign(direction));
    walk.m_Delta = abs(spacing / direction);
    walk.m_Cell = int3(0, 0, 0);
    walk.m_Next = float3(0.0, 0.0, 0.0);
    walk.m_Exit = int3(0, 0, 0);
    return walk;
}

// Starts a prepared walk at ray distance t through the cells [lowest, highest], with the cell kept
// inside them so that a start on a far boundary does not leave them.
void BeginWalk(inout GridWalk walk, float3 origin, float3 direction, float t, float spacing, int3 lowest, int3 highest)
{
    walk.m_Exit = walk.m_Step > 0 ? highest + 1 : lowest - 1;
    walk.m_Cell = clamp(int3(floor((origin + direction * t) / spacing)), lowest, highest);
    float3 boundary = (float3(walk.m_Cell) + max(float3(walk.m_Step), 0.0)) * spacing;
    walk.m_Next = direction == 0.0 ? 1e30 : (boundary - origin) / direction;
}

// A walk only moves towards its exits, so it has left its range once it reaches one on any axis.
bool IsInRange(GridWalk walk)
{
    return all(walk.m_Cell != walk.m_Exit);
}

// Moves the walk into the next cell; returns the ray distance of the boundary crossed and gives
// the outward normal of the face the new cell is entered through.
float AdvanceWalk(inout GridWalk walk, out float3 entered)
{
    float t;
    if (walk.m_Next.x < walk.m_Next.y && walk.m_Next.x < walk.m_Next.z)
    {
        t = walk.m_Next.x;
        walk.m_Next.x += walk.m_Delta.x;
        walk.m_Cell.x += walk.m_Step.x;
        entered = float3(-walk.m_Step.x, 0.0, 0.0);
    }
    else if (walk.m_Next.y < walk.m_Next.z)
    {
        t = walk.m_Next.y;
        walk.m_Next.y += walk.m_Delta.y;
        walk.m_Cell.y += walk.m_Step.y;
        entered = float3(0.0, -walk.m_Step.y, 0.0);
    }
    else
    {
        t = walk.m_Next.z;
        walk.m_Next.z += walk.m_Delta.z;
        walk.m_Cell.z += walk.m_Step.z;
        entered = float3(0.0, 0.0, -walk.m_Step.z);
    }
    return t;
}

uint3 BrickCounts()
{
    return (g_VolumeSize.xyz + (kBrickSize - 1u)) / kBrickSize;
}

// The word of a brick inside the volume (the brick walk keeps to it): for an occupied brick
// kOccupiedBit with the lowest and highest solid cell inside it, three bits an axis (lowest from
// bit 0, highest from bit 9); 0 for an empty one; either with kCoveredBit when an occupied brick
// lies above it in its column.
uint BrickWord(int3 brick, uint3 counts)
{
    return g_Bricks[kBrickHeader + uint(brick.x) + counts.x * (uint(brick.y) + counts.y * uint(brick.z))];
}

// Walks the cells the ray crosses between t0 and t1 (cell space) and stops at the first solid
// one; only the stretch inside the box is walked, so the space around the models costs nothing,
// and so is the space outside the box of solid cells; bricks without a solid cell are crossed in
// one step, and in the others only the box around their solid cells is walked. With
// bLeaveClearColumns a rising ray past a brick with no occupied brick above it leaves the brick's
// column in one step: shadow rays take it, camera rays (which mostly fall) do not pay for the test.
// maxSteps bounds brick and cell steps together.
bool MarchCells(float3 origin, float3 direction, float t0, float t1, float3 entryNormal, uint maxSteps,
                bool bLeaveClearColumns, out int3 hitCell, out float hitT, out float3 normal)
{
    hitCell = int3(0, 0, 0);
    hitT = 0.0;
    normal = float3(0.0, 1.0, 0.0);
    // From the constants, which every pixel of a group shares: read from the brick buffer, each
    // corner costs the software device a read per pixel.
    BoxSpan occupied = IntersectBox(origin, direction, g_OccupiedLower.xyz, g_OccupiedUpper.xyz);
    if (occupied.m_Enter > t0)
    {
        t0 = occupied.m_Enter;
        entryNormal = occupied.m_EntryNormal;
    }
    t1 = min(t1, occupied.m_Leave);
    if (t0 > t1)
        return false;
    uint3 brickCounts = BrickCounts();
    int3 lastBrick = int3(brickCounts) - 1;
    GridWalk bricks = PrepareWalk(direction, float(kBrickSize));
    BeginWalk(bricks, origin, direction, t0 + 1e-4, float(kBrickSize), int3(0, 0, 0), lastBrick);
    GridWalk cells = PrepareWalk(direction, 1.0);
    bool bRising = bLeaveClearColumns && bricks.m_Step.y > 0;
    float t = t0;
    float3 entered = entryNormal;
    uint steps = 0;
    while (steps < maxSteps && t <= t1 && IsInRange(bricks))
    {
        ++steps;
        uint word = BrickWord(bricks.m_Cell, brickCounts);
        // An if, not a loop entered at most once: the software device runs a loop's body once even
        // when no pixel of its group enters it, and keeps more books for a loop than for an if.
        if (word >= kOccupiedBit)
        {
            // Only the box of the brick's solid cells is walked, from where the ray enters it.
            int3 corner = bricks.m_Cell * int(kBrickSize);
            int3 lowest = corner + int3(word & 7u, (word >> 3) & 7u, (word >> 6) & 7u);
            int3 highest = corner + int3((word >> 9) & 7u, (word >> 12) & 7u, (word >> 15) & 7u);
            BoxSpan solid = IntersectBox(origin, direction, float3(lowest), float3(highest + 1));
            float cellT = max(t, solid.m_Enter);
            float cellEnd = min(t1, solid.m_Leave);
            float3 cellEntered = solid.m_Enter > t ? solid.m_EntryNormal : entered;
            BeginWalk(cells, origin, direction, cellT + 1e-4, 1.0, lowest, highest);
            while (steps < maxSteps && cellT <= cellEnd && IsInRange(cells))
            {
                ++steps;
                if (CellWord(cells.m_Cell) != 0u)
                {
                    hitCell = cells.m_Cell;
                    hitT = cellT;
                    normal = cellEntered;
                    return true;
                }
                cellT = AdvanceWalk(cells, cellEntered);
            }
        }
        if (bRising && (word & kCoveredBit) == 0u)
        {
            // Nothing the ray can meet is left in this column: the bricks above are empty, and the
            // ray does not come back into the box of this brick's solid cells once it has passed
            // it. The walk is moved up past the bricks it would rise through before it leaves the
            // column sideways, and the cap keeps a ray that leaves through the top (a vertical one
            // never leaves sideways) on the exit.
            float sideways = min(bricks.m_Next.x, bricks.m_Next.z);
            if (bricks.m_Next.y < sideways)
            {
                float crossed = min(ceil((sideways - bricks.m_Next.y) / bricks.m_Delta.y), float(brickCounts.y));
                bricks.m_Cell.y = min(bricks.m_Cell.y + int(crossed), bricks.m_Exit.y);
                bricks.m_Next.y += crossed * bricks.m_Delta.y;
            }
        }
        t = AdvanceWalk(bricks, entered);
    }
    return false;
}

// True when something in the volume lies between the point and the light.
bool InShadow(float3 surface)
{
    // The walk keeps to the box of solid cells, which lies inside the volume: no bound of its own.
    float3 direction = -g_LightDirection.xyz;
    int3 cell;
    float t;
    float3 normal;
    return MarchCells(surface, direction, 0.0, 1e30, float3(0.0, 1.0, 0.0), kMaxShadowSteps, true, cell, t, normal);
}

// Shades the voxel the ray through this pixel hits inside the instance's box and composites the
// particle nearest the camera; pixels with neither are discarded. Without particles the particle
// target is not read: the load is a read a fragment, and most pixels take about two fragments.
// Without the nearest-hit store (VOXEL_NEAREST_HITS) every hit casts its shadow ray. The software
// device tests depth before a pixel shader only when the shader writes neither that store nor a
// depth of its own (it does not take the depth's bound for that). With bFaceDepth the box is drawn
// at the depth of its face instead of its hit's.
VoxelOutput ShadeVoxel(VoxelVertex input, bool bShadows, bool bParticles, bool bFaceDepth)
{
    float3 origin = g_CameraPosition.xyz - g_VolumeOrigin.xyz;
    float3 direction = ViewRay(input.m_World);
    if (IsOrthographic())
        origin = input.m_World - g_VolumeOrigin.xyz - direction * 4096.0;
    BoxSpan span = IntersectBox(origin, direction, input.m_Lower, input.m_Upper);

    int2 pixel = int2(input.m_Position.xy);
    float2 particle = bParticles ? g_Particles.Load(int3(pixel, 0)) : float2(0.0, 0.0);
    float particleDistance = particle.x;
    float cameraOffset = IsOrthographic() ? 4096.0 : 0.0;

    // A face that passed the depth test in its hit's place would show a hit beyond the far plane,
    // which the hit's own depth leaves out: the walk stops there.
    float walkEnd = span.m_Leave;
    if (bFaceDepth)
    {
        float4 farPlane = g_ViewProjection[2] - g_ViewProjection[3];
        float approach = dot(farPlane.xyz, direction);
        float distance = -dot(farPlane, float4(origin + g_VolumeOrigin.xyz, 1.0));
        walkEnd = approach > 0.0 ? min(walkEnd, distance / approach) : walkEnd;
    }
    int3 cell;
    float t;
    float3 normal;
    bool bHit = span.m_Enter <= walkEnd && MarchCells(origin, direction, max(span.m_Enter, 0.0), walkEnd,
                                                      span.m_EntryNormal, kMaxSteps, false, cell, t, normal);
    float hitDistance = t - cameraOffset;
    bool bParticle = particleDistance > 0.0 && (!bHit || particleDistance < hitDistance);
    if (!bHit && !bParticle)
        discard;

    float4 albedo = CellColor(cell);
    float3 hitPoint = origin + direction * t;
    // One depth for either: the shader language computes both sides of a choice.
    float3 shown = bParticle ? origin + g_VolumeOrigin.xyz + direction * (particleDistance + cameraOffset)
                             : hitPoint + g_VolumeOrigin.xyz;
    float depth = max(DepthOf(shown), input.m_Position.z);
    // With the nearest-hit store a fragment behind what an earlier one wrote here (it loses the
    // depth test) casts no shadow ray. Boxes are drawn nearest first, so most hidden fragments come
    // after the one in front.
    bool bHidden = false;
#ifdef VOXEL_NEAREST_HITS
    uint nearest;
    InterlockedMin(g_NearestHits[kNearestHitsHeader + uint(pixel.x) + g_NearestHits[0] * uint(pixel.y)], asuint(depth),
                   nearest);
    bHidden = asuint(depth) > nearest;
#endif
    float light = saturate(dot(normal, -g_LightDirection.xyz));
    // Nested, not joined by &&: the shader language evaluates both sides of && and ||, and the
    // shadow walk must run only where it can change the light.
    if (bShadows && light > 0.0 && !bParticle)
    {
        if (!bHidden)
        {
            if (InShadow(hitPoint + normal * 0.01))
                light = 0.0;
        }
    }
    // Baked models carry their highlight in the top byte (1 is none); terrain carries 255.
    float highlight = albedo.a < 0.99 && albedo.a > 1.5 / 255.0 ? 0.25 : 0.0;
    float3 color = albedo.rgb * (0.35 + 0.65 * light) + highlight;
    VoxelOutput output;
    output.m_Color = bParticle ? float4(UnpackParticleColor(particle.y), 1.0) : float4(saturate(color), 1.0);
    output.m_Depth = depth;
    return output;
}
#endif
