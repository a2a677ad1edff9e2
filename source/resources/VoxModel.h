#pragma once
// A shared voxel model read from a .vox file (version 150): every SIZE chunk with its XYZI chunk is
// one frame, in file order, so an ".anim.vox" file holds one model per animation step. An optional
// side file, the model's path with ".cfg" appended, names one sound per frame ("a.ogg;;b.ogg;").
// The reader trusts nothing in the file: every size is checked against its chunk, its parent and
// the file, and a file that does not parse loads nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/ReferenceObject.h"
#include "resources/VoxModelFrame.h"

class RenderContext;
class ResourceManager;

class VoxModel : public ReferenceObject
{
public:
    static constexpr int32_t VERSION = 150;
    // The format's coordinates are bytes: no model is larger than this on any axis.
    static constexpr int32_t MAX_AXIS = 256;
    // Far above any animation; a file of nothing but size chunks cannot make millions of frames.
    static constexpr size_t MAX_FRAMES = 65536;
    // Larger files are refused before anything is allocated for them.
    static constexpr int64_t MAX_FILE_BYTES = 256ll * 1024 * 1024;
    // A side file names a few sounds; only this much of one is read.
    static constexpr int64_t MAX_SIDE_FILE_BYTES = 64 * 1024;

    explicit VoxModel(std::string path);
    ~VoxModel() override;

    // Reads the file and its side file. False when the file cannot be opened or does not parse;
    // the model then holds no frames.
    bool Load(const std::string& path) override;
    void Unload() override;

    // Replaces the frames and palette with those of .vox content already in memory. On failure the
    // reason is printed and the model is left as it was.
    bool Parse(const uint8_t* pData, size_t size);

    void SetRenderContext(RenderContext* pRenderContext) { m_pRenderContext = pRenderContext; }
    // Frame sounds come from this manager and go back to it.
    void SetResourceManager(ResourceManager* pResourceManager) { m_pResourceManager = pResourceManager; }

    const std::vector<VoxModelFrame>& GetFrames() const { return m_vFrames; }
    int32_t GetVersion() const { return m_iVersion; }
    bool HasSideFile() const { return m_bHasSideFile; }
    bool HasCustomPalette() const { return m_bCustomPalette; }
    // Entry i is colour index i as R, G, B, A bytes; entry 0 is always zero.
    const std::array<std::array<uint8_t, 4>, 256>& GetCustomPalette() const { return m_CustomPalette; }
    static const std::array<uint32_t, 256>& GetDefaultPalette();

private:
    void ReadSideFile(const std::string& path);
    void AssignFrameSounds(const std::vector<char>& text);
    void ReleaseFrame(VoxModelFrame& frame);

    RenderContext* m_pRenderContext = nullptr;
    ResourceManager* m_pResourceManager = nullptr;
    std::vector<VoxModelFrame> m_vFrames;
    int32_t m_iVersion = 0;
    bool m_bHasSideFile = false;
    bool m_bCustomPalette = false;
    std::array<std::array<uint8_t, 4>, 256> m_CustomPalette{};
};
