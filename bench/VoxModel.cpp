// .vox parse throughput: file bytes and voxels per second of VoxModel::Parse on generated models:
// a large terrain block, a many-frame animation, a dense solid model and a sparse one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "resources/VoxModel.h"

namespace
{
// Writes the least significant byte first whatever the host's byte order, so 150 becomes the bytes
// 0x96, 0, 0, 0.
void AppendU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int byteIndex = 0; byteIndex < 4; ++byteIndex)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * byteIndex)));
}

// The header is 12 bytes, and its children size is fixed at zero, so it suits only chunks without
// children. pId must point to at least four characters; a terminator is not copied.
void AppendChunkHeader(std::vector<uint8_t>& bytes, const char* pId, uint32_t contentSize)
{
    bytes.insert(bytes.end(), pId, pId + 4);
    AppendU32(bytes, contentSize);
    AppendU32(bytes, 0);
}

struct Model
{
    uint32_t m_uiX, m_uiY, m_uiZ;
    std::vector<uint32_t> m_vVoxels;
};

// The children are built first because the MAIN header, written before them, carries their total
// size. Every model adds a SIZE and an XYZI chunk, one shared palette follows, and outVoxels
// returns the count over all models.
std::vector<uint8_t> BuildFile(const std::vector<Model>& models, uint64_t& outVoxels)
{
    std::vector<uint8_t> children;
    outVoxels = 0;
    for (const Model& model : models)
    {
        AppendChunkHeader(children, "SIZE", 12);
        for (uint32_t value : {model.m_uiX, model.m_uiY, model.m_uiZ})
            AppendU32(children, value);
        AppendChunkHeader(children, "XYZI", 4 + 4 * static_cast<uint32_t>(model.m_vVoxels.size()));
        AppendU32(children, static_cast<uint32_t>(model.m_vVoxels.size()));
        for (uint32_t voxel : model.m_vVoxels)
            AppendU32(children, voxel);
        outVoxels += model.m_vVoxels.size();
    }
    AppendChunkHeader(children, "RGBA", 1024);
    // Index 255 gives 0x010201fb, which reaches into the top byte, but the OR keeps that byte at
    // 0xff for every entry.
    for (uint32_t index = 0; index < 256; ++index)
        AppendU32(children, 0xff000000 | index * 0x010305);

    std::vector<uint8_t> file{'V', 'O', 'X', ' '};
    AppendU32(file, 150);
    file.insert(file.end(), {'M', 'A', 'I', 'N'});
    AppendU32(file, 0);
    AppendU32(file, static_cast<uint32_t>(children.size()));
    file.insert(file.end(), children.begin(), children.end());
    return file;
}

// Each argument must stay below 256 or its high bits spill into the next field. Voxel(1, 2, 3, 4)
// is 0x04030201, which AppendU32 writes as the bytes 1, 2, 3, 4.
uint32_t Voxel(uint32_t x, uint32_t y, uint32_t z, uint32_t colorIndex)
{
    return x | y << 8 | z << 16 | colorIndex << 24;
}

// Rolling hills 256 x 256 in plan, up to 96 high: about 3.5 million voxels, 14 MB.
std::vector<Model> Terrain()
{
    Model model{256, 256, 96, {}};
    for (uint32_t x = 0; x < 256; ++x)
        for (uint32_t y = 0; y < 256; ++y)
        {
            // The waves add at most 44 either way, so the height stays between 4 and 92: never
            // negative for the cast, and inside the 96-high box. Column (0, 0) gets 68 voxels.
            const double height = 48.0 + 24.0 * std::sin(x * 0.05) + 20.0 * std::cos(y * 0.07);
            for (uint32_t z = 0; z < static_cast<uint32_t>(height); ++z)
                model.m_vVoxels.push_back(Voxel(x, y, z, 1 + (z % 200)));
        }
    return {model};
}

// 64 frames of a 40 x 40 x 40 character-sized shell that moves one cell a frame.
std::vector<Model> Animation()
{
    std::vector<Model> frames;
    for (uint32_t frame = 0; frame < 64; ++frame)
    {
        // The box leaves room for the shift: frame % 8 is at most 7, so x reaches 46 at most, and
        // frame 8 starts again at 0.
        Model model{48, 48, 48, {}};
        for (uint32_t x = 0; x < 40; ++x)
            for (uint32_t y = 0; y < 40; ++y)
                for (uint32_t z = 0; z < 40; ++z)
                    if (x == 0 || y == 0 || z == 0 || x == 39 || y == 39 || z == 39)
                        model.m_vVoxels.push_back(Voxel(x + frame % 8, y, z, 1 + (x + y + z) % 250));
        frames.push_back(std::move(model));
    }
    return frames;
}

// A solid 128 x 128 x 52 block with a colour pattern: 851,968 voxels filling their box.
std::vector<Model> Dense()
{
    Model model{128, 128, 52, {}};
    for (uint32_t z = 0; z < 52; ++z)
        for (uint32_t y = 0; y < 128; ++y)
            for (uint32_t x = 0; x < 128; ++x)
                model.m_vVoxels.push_back(Voxel(x, y, z, 1 + (x * 7 + y * 3 + z) % 250));
    return {model};
}

// Eight voxels at the corners of a 256-cube: the bounds are the whole box, the voxels few.
std::vector<Model> Sparse()
{
    Model model{256, 256, 256, {}};
    // Bits 0, 1 and 2 of the corner pick the x, y and z side: corner 5 is (255, 0, 255) with
    // colour 6.
    for (uint32_t corner = 0; corner < 8; ++corner)
        model.m_vVoxels.push_back(Voxel(corner & 1 ? 255 : 0, corner & 2 ? 255 : 0, corner & 4 ? 255 : 0, 1 + corner));
    return {model};
}

// The file is built outside the timed loop. One VoxModel takes every parse, so later iterations
// start from an object that has already parsed.
void ParseModel(benchmark::State& state, const std::vector<Model>& models)
{
    uint64_t voxels = 0;
    const std::vector<uint8_t> file = BuildFile(models, voxels);
    VoxModel model("Bench.vox");
    for (auto _ : state)
    {
        const bool bParsed = model.Parse(file.data(), file.size());
        benchmark::DoNotOptimize(bParsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * voxels));
    // The library multiplies this per-iteration value by the iteration count and divides by the
    // time, so it must not be multiplied by the iterations here.
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(file.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["voxels/s"] =
        benchmark::Counter(static_cast<double>(voxels), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file MB"] = static_cast<double>(file.size()) / 1e6;
}

void BM_ParseTerrain(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the model is generated once.
    static const std::vector<Model> models = Terrain();
    ParseModel(state, models);
}

void BM_ParseAnimation(benchmark::State& state)
{
    static const std::vector<Model> models = Animation();
    ParseModel(state, models);
}
void BM_ParseDense(benchmark::State& state)
{
    static const std::vector<Model> models = Dense();
    ParseModel(state, models);
}

void BM_ParseSparse(benchmark::State& state)
{
    static const std::vector<Model> models = Sparse();
    ParseModel(state, models);
}
} // namespace

BENCHMARK(BM_ParseTerrain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDense)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSparse)->Unit(benchmark::kMicrosecond);
