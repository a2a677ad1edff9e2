/*
 * Validates a parsed world document from the outside in and keeps the values and array pointers
 * that the getters hand out. Inspect tests the version, the world object and the ground texture,
 * lets InspectPhysics check what both layouts share, then goes on to InspectChunked or InspectFlat
 * by version. The first failed test writes its reason and ends the inspection, with members
 * possibly filled in part, so the getters are meaningful only after Inspect returned true. The
 * kept pointers lead into the document, which must outlive this object's use and stay unchanged
 * meanwhile.
 */
#include "core/serialization/WorldDocument.h"

#include <cmath>
#include <cstdio>

namespace
{
// The object test comes first because the library's own lookup requires an object. Null thus
// covers both a missing member and a parent of the wrong kind, which lets callers chain lookups
// with one check.
const rapidjson::Value* FindMember(const rapidjson::Value& object, const char* szName)
{
    if (!object.IsObject())
        return nullptr;
    const auto member = object.FindMember(szName);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

std::string Malformed(const char* szName) { return std::string("missing or malformed \"") + szName + "\""; }

// An array of at least N unsigned integers.
template <int N>
bool ReadUints(const rapidjson::Value* pValue, uint32_t (&outValues)[N])
{
    // A null pointer is accepted and refused like a wrong kind, so the result of FindMember can be
    // passed in directly. Elements such as -1 or 2.0 fail the unsigned test below.
    if (!pValue || !pValue->IsArray() || pValue->Size() < static_cast<rapidjson::SizeType>(N))
        return false;
    for (int i = 0; i < N; ++i)
    {
        const rapidjson::Value& element = (*pValue)[static_cast<rapidjson::SizeType>(i)];
        if (!element.IsUint())
            return false;
        outValues[i] = element.GetUint();
    }
    return true;
}

// The lower bound of 1 keeps zero sizes out of every product formed later.
bool InRange(uint32_t uiValue, uint32_t uiMax) { return uiValue >= 1 && uiValue <= uiMax; }

// The physics window spans three chunks along an axis that has more than one; within the shape's
// limits it stays far inside 32 bits.
glm::uvec2 PhysicsWindow(const glm::uvec2& chunkGrid, const glm::uvec2& chunkSize)
{
    // A grid of 5 by 1 chunks of 256 by 128 gives 768 by 128. Two chunks along an axis also give
    // three chunk lengths.
    return chunkSize * glm::uvec2(chunkGrid.x > 1 ? 3u : 1u, chunkGrid.y > 1 ? 3u : 1u);
}
} // namespace

bool WorldDocument::Inspect(const rapidjson::Value& document, std::string& outReason)
{
    const rapidjson::Value* pVersion = FindMember(document, "Version");
    if (!pVersion || !pVersion->IsNumber())
    {
        outReason = Malformed("Version");
        return false;
    }
    const double dVersion = pVersion->GetDouble();
    // Versions between the two layouts are refused: 1.05 ends here, while 1.02 goes on to
    // InspectFlat and 1.1 to InspectChunked.
    if (dVersion > kLastFlatVersion && dVersion < kChunkedVersion)
    {
        char szVersion[32];
        std::snprintf(szVersion, sizeof(szVersion), "%g", dVersion);
        outReason = std::string("version ") + szVersion + " is not supported";
        return false;
    }
    const rapidjson::Value* pWorld = FindMember(document, "World");
    if (!pWorld || !pWorld->IsObject())
    {
        outReason = Malformed("World");
        return false;
    }
    const rapidjson::Value* pGround = FindMember(*pWorld, "GroundTexture");
    if (!pGround || !pGround->IsString())
    {
        outReason = Malformed("GroundTexture");
        return false;
    }
    // Copied, so the name does not depend on the document's lifetime as the array pointers do.
    m_sGroundTexture.assign(pGround->GetString(), pGround->GetStringLength());
    // Has to run before either layout check, since both look up "GridSize" through m_pPhysics
    // without testing it for null.
    if (!InspectPhysics(*pWorld, outReason))
        return false;
    if (dVersion >= kChunkedVersion)
        return InspectChunked(*pWorld, outReason);
    return InspectFlat(*pWorld, outReason);
}

bool WorldDocument::InspectPhysics(const rapidjson::Value& world, std::string& outReason)
{
    m_pPhysics = FindMember(world, "Physics");
    if (!m_pPhysics || !m_pPhysics->IsObject())
    {
        outReason = Malformed("Physics");
        return false;
    }
    const rapidjson::Value* pParticles = FindMember(*m_pPhysics, "MaxParticles");
    // Zero particles are allowed, unlike a voxel size of zero, which InRange refuses below.
    if (!pParticles || !pParticles->IsUint() || pParticles->GetUint() > kMaxParticles)
    {
        outReason = Malformed("MaxParticles");
        return false;
    }
    const rapidjson::Value* pVoxelSize = FindMember(*m_pPhysics, "VoxelSize");
    if (!pVoxelSize || !pVoxelSize->IsUint() || !InRange(pVoxelSize->GetUint(), kMaxChunkSize))
    {
        outReason = Malformed("VoxelSize");
        return false;
    }
    m_uiMaxParticles = pParticles->GetUint();
    m_uiVoxelSize = pVoxelSize->GetUint();
    return true;
}

// Tests each number on its own before multiplying any, so that PhysicsWindow works on bounded
// input: at most 3 * 1024 = 3072 along an axis.
bool WorldDocument::IsReadableChunkedShape(const glm::uvec2& chunkGrid, const glm::uvec2& chunkSize, uint32_t uiHeight,
                                           std::string& outReason)
{
    if (!InRange(uiHeight, kMaxHeight))
    {
        outReason = Malformed("GridSize");
        return false;
    }
    if (!InRange(chunkGrid.x, kMaxChunksPerAxis) || !InRange(chunkGrid.y, kMaxChunksPerAxis))
    {
        outReason = "\"ChunkGrid\" [" + std::to_string(chunkGrid.x) + ", " + std::to_string(chunkGrid.y) +
                    "] is outside 1 to " + std::to_string(kMaxChunksPerAxis) + " chunks along an axis";
        return false;
    }
    if (!InRange(chunkSize.x, kMaxChunkSize) || !InRange(chunkSize.y, kMaxChunkSize))
    {
        outReason = Malformed("ChunkSize");
        return false;
    }
    const glm::uvec2 window = PhysicsWindow(chunkGrid, chunkSize);
    // Widened to 64 bits because the largest shape the range tests let through, 3072 x 1024 x
    // 3072, is 9663676416 cells and would overflow 32 bits. The limit itself is allowed: chunks of
    // 256 by 256 in a grid of several along both axes fit with a height of 256, but not with 257.
    if (static_cast<uint64_t>(window.x) * uiHeight * window.y > kMaxPhysicsCells)
    {
        outReason = "the physics window of " + std::to_string(window.x) + " x " + std::to_string(uiHeight) + " x " +
                    std::to_string(window.y) + " voxels is too large";
        return false;
    }
    return true;
}

bool WorldDocument::InspectChunked(const rapidjson::Value& world, std::string& outReason)
{
    m_Layout = Layout::Chunked;
    uint32_t gridSize[3];
    if (!ReadUints(FindMember(*m_pPhysics, "GridSize"), gridSize))
    {
        outReason = Malformed("GridSize");
        return false;
    }
    const rapidjson::Value* pChunkData = FindMember(world, "ChunkData");
    if (!pChunkData || !pChunkData->IsObject())
    {
        outReason = Malformed("ChunkData");
        return false;
    }
    uint32_t chunkGrid[2];
    if (!ReadUints(FindMember(*pChunkData, "ChunkGrid"), chunkGrid))
    {
        outReason = Malformed("ChunkGrid");
        return false;
    }
    uint32_t chunkSize[2];
    if (!ReadUints(FindMember(*pChunkData, "ChunkSize"), chunkSize))
    {
        outReason = Malformed("ChunkSize");
        return false;
    }
    m_vChunkGrid = glm::uvec2(chunkGrid[0], chunkGrid[1]);
    m_vChunkSize = glm::uvec2(chunkSize[0], chunkSize[1]);
    // Only the middle element of the stored grid is used; x and z of the physics grid are worked
    // out from the chunks.
    m_uiHeight = gridSize[1];
    if (!IsReadableChunkedShape(m_vChunkGrid, m_vChunkSize, m_uiHeight, outReason))
        return false;
    uint32_t cameraChunk[2];
    if (!ReadUints(FindMember(*pChunkData, "CameraChunkIndex"), cameraChunk))
    {
        outReason = Malformed("CameraChunkIndex");
        return false;
    }
    m_vCameraChunk = glm::uvec2(cameraChunk[0], cameraChunk[1]);
    // Computed after the shape was accepted, so the multiplication cannot overflow, and sizes this
    // small convert to float exactly.
    const glm::uvec2 window = PhysicsWindow(m_vChunkGrid, m_vChunkSize);
    m_vPhysicsGrid =
        glm::vec3(static_cast<float>(window.x), static_cast<float>(m_uiHeight), static_cast<float>(window.y));

    m_pChunks = FindMember(*pChunkData, "Chunks");
    if (!m_pChunks || !m_pChunks->IsArray())
    {
        outReason = Malformed("Chunks");
        return false;
    }
    // A grid of 4 by 3 needs exactly 12 elements. An exact match means that every index below the
    // list count names a chunk.
    const uint64_t uiExpected = static_cast<uint64_t>(m_vChunkGrid.x) * m_vChunkGrid.y;
    if (m_pChunks->Size() != uiExpected)
    {
        outReason = "\"Chunks\" holds " + std::to_string(m_pChunks->Size()) + " elements, \"ChunkGrid\" needs " +
                    std::to_string(uiExpected);
        return false;
    }
    // Every chunk is tested now because GetRootEntities later uses the member without looking
    // whether it was found. A chunk that is no object fails here too, as FindMember gives null for
    // it.
    for (const rapidjson::Value& chunk : m_pChunks->GetArray())
    {
        const rapidjson::Value* pRoots = FindMember(chunk, "RootEntities");
        if (!pRoots || !pRoots->IsArray())
        {
            outReason = Malformed("RootEntities");
            return false;
        }
    }
    m_uiRootEntityLists = m_pChunks->Size();
    return true;
}

bool WorldDocument::InspectFlat(const rapidjson::Value& world, std::string& outReason)
{
    m_Layout = Layout::Flat;
    const rapidjson::Value* pGrid = FindMember(*m_pPhysics, "GridSize");
    bool bGridValid = pGrid && pGrid->IsArray() && pGrid->Size() >= 3;
    float grid[3] = {0.0f, 0.0f, 0.0f};
    // The flag is part of the loop condition, so a missing or short array is not indexed and the
    // first bad element stops the scan.
    for (rapidjson::SizeType i = 0; bGridValid && i < 3; ++i)
    {
        const rapidjson::Value& element = (*pGrid)[i];
        // The upper bound on each element keeps the cast to float in range and the product of the
        // three finite.
        bGridValid = element.IsNumber() && std::isfinite(element.GetDouble()) && element.GetDouble() >= 1.0 &&
                     element.GetDouble() <= static_cast<double>(kMaxPhysicsCells);
        if (bGridValid)
            grid[i] = static_cast<float>(element.GetDouble());
    }
    if (!bGridValid ||
        static_cast<double>(grid[0]) * static_cast<double>(grid[1]) * static_cast<double>(grid[2]) >
            static_cast<double>(kMaxPhysicsCells))
    {
        outReason = Malformed("GridSize");
        return false;
    }
    m_vPhysicsGrid = glm::vec3(grid[0], grid[1], grid[2]);

    m_pFlatRootEntities = FindMember(world, "RootEntities");
    if (!m_pFlatRootEntities || !m_pFlatRootEntities->IsArray())
    {
        outReason = Malformed("RootEntities");
        return false;
    }
    // One list, so a caller can loop up to the list count in either layout.
    m_uiRootEntityLists = 1;
    return true;
}

// Valid only after Inspect returned true. The flat layout ignores the index; for the chunked one
// it must be below GetRootEntityListCount, as nothing is tested here.
const rapidjson::Value& WorldDocument::GetRootEntities(uint32_t uiIndex) const
{
    if (m_Layout == Layout::Flat)
        return *m_pFlatRootEntities;
    const rapidjson::Value& chunk = (*m_pChunks)[uiIndex];
    return chunk.FindMember("RootEntities")->value;
}
