// Deterministic driver of the .vox fuzz target: every seed, then a fixed number of mutations drawn
// from a fixed seed, so that a failure found here is found again on every run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "resources/VoxFileBuilder.h"

// The target aborts when a parsed model or a refused file breaks one of its checks, which ends the
// whole test process instead of failing one assertion.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size);

namespace
{
constexpr uint32_t MUTATION_COUNT = 200000;
// Fixes every draw of the run; changing it, the seeds or the order of draws in Mutate gives a
// different set of inputs.
constexpr uint32_t RANDOM_SEED = 0x566f7846;

std::vector<Bytes> Seeds()
{
    std::vector<Bytes> seeds;
    seeds.push_back(VoxFile(Concat({SizeChunk(2, 2, 2), VoxelChunk({{0, 0, 0, 1}, {1, 1, 1, 2}})})));
    // Two models in one file, the second with a voxel of colour index 0 beside an ordinary one.
    seeds.push_back(VoxFile(Concat({SizeChunk(10, 10, 10), VoxelChunk({{2, 0, 5, 1}, {3, 0, 5, 1}, {4, 0, 5, 1}}),
                                    SizeChunk(3, 3, 3), VoxelChunk({{2, 2, 2, 0}, {0, 1, 2, 7}})})));
    std::array<uint32_t, 256> entries{};
    // Mixes transparent and visible colours: indices divisible by 3 get no alpha of their own. Up
    // to 84 their top byte is zero; from 85 on the product passes 24 bits and spills into it, so
    // index 87 has alpha 1.
    for (uint32_t index = 0; index < 256; ++index)
        entries[index] = (index % 3 ? 0xff000000 : 0) | index * 0x030507;
    std::vector<VoxVoxel> voxels;
    // Fills distinct cells of the 7 by 6 by 3 model below: index 39 gives 4, 5, 0 with colour 195,
    // so positions stay inside the size and the colour fits a byte.
    for (uint8_t index = 0; index < 40; ++index)
        voxels.push_back({static_cast<uint8_t>(index % 7), static_cast<uint8_t>(index / 7), static_cast<uint8_t>(index % 3),
                          static_cast<uint8_t>(index * 5)});
    // PACK says 2 while three sizes follow, the middle one without voxels. The last model uses the
    // full 256 cells a side with voxels at coordinate 255, and the palette comes after the voxels
    // it colours.
    seeds.push_back(VoxFile(Concat({Chunk("PACK", {2, 0, 0, 0}), SizeChunk(7, 6, 3), VoxelChunk(voxels), SizeChunk(1, 1, 1),
                                    SizeChunk(256, 256, 256), VoxelChunk({{255, 255, 255, 1}, {254, 250, 255, 1}}),
                                    Chunk("nTRN", Dictionary({{"_name", "a"}}), Chunk("XTRA", {1})),
                                    PaletteChunk(entries)})));
    return seeds;
}

// Writes of the reader go nowhere while the mutations run: every bad file prints its reason.
class QuietStandardOutput
{
public:
    QuietStandardOutput()
    {
        // Text buffered so far belongs on the real output and would otherwise be written to the
        // null device later.
        std::fflush(stdout);
        m_iSaved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        // Standard output now refers to the device by itself, so the extra descriptor is not
        // needed.
        close(null);
    }
    ~QuietStandardOutput()
    {
        // Sends what the reader left in the buffer to the null device before the real output
        // returns; in the other order it would show up there.
        std::fflush(stdout);
        dup2(m_iSaved, STDOUT_FILENO);
        close(m_iSaved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    int m_iSaved = -1;
};

Bytes Mutate(const std::vector<Bytes>& seeds, std::mt19937& random)
{
    const auto pick = [&random](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    Bytes bytes = seeds[pick(seeds.size())];
    const size_t steps = 1 + pick(4);
    // Stops once a truncation has emptied the bytes, since the steps pick a position among
    // existing ones.
    for (size_t step = 0; step < steps && !bytes.empty(); ++step)
    {
        switch (pick(6))
        {
        case 0:
            bytes[pick(bytes.size())] ^= static_cast<uint8_t>(1u << pick(8));
            break;
        case 1:
            bytes[pick(bytes.size())] = static_cast<uint8_t>(random());
            break;
        case 2:
        {
            // A word the reader treats as a size, a count or an id.
            static const uint32_t words[] = {0, 1, 3, 12, 255, 256, 257, 1024, 0x7fffffff, 0x80000000, 0xffffffff,
                                             0xfffffff4, 0x455a4953, 0x495a5958, 0x41424752};
            const size_t offset = pick(bytes.size() / 4) * 4;
            if (offset + 4 <= bytes.size())
                PutU32(bytes, offset, words[pick(std::size(words))]);
            break;
        }
        case 3:
            // The new length runs from 0 to the present size, so this step may also change
            // nothing.
            bytes.resize(pick(bytes.size() + 1));
            break;
        case 4:
        {
            const size_t start = pick(bytes.size());
            // Between 1 and 64 bytes, cut at the end: with 100 bytes and a start of 90, at most
            // 10.
            const size_t length = std::min<size_t>(1 + pick(64), bytes.size() - start);
            // A copy is needed because a vector must not insert a range of its own elements.
            const Bytes slice(bytes.begin() + static_cast<ptrdiff_t>(start), bytes.begin() + static_cast<ptrdiff_t>(start + length));
            bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(pick(bytes.size() + 1)), slice.begin(), slice.end());
            break;
        }
        default:
        {
            const Bytes& other = seeds[pick(seeds.size())];
            const size_t cut = pick(bytes.size());
            // The cut drops at least one byte, and the seed's tail adds at least one, so a splice
            // never leaves the input empty.
            bytes.resize(cut);
            bytes.insert(bytes.end(), other.begin() + static_cast<ptrdiff_t>(pick(other.size())), other.end());
            break;
        }
        }
    }
    return bytes;
}

TEST(VoxFuzzTest, SeedsAndFixedMutationsKeepTheReadersPromises)
{
    const std::vector<Bytes> seeds = Seeds();
    std::mt19937 random(RANDOM_SEED);
    // Lives until the test body ends, so standard output is back before the framework prints the
    // result.
    QuietStandardOutput quiet;
    for (const Bytes& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (uint32_t iteration = 0; iteration < MUTATION_COUNT; ++iteration)
    {
        const Bytes input = Mutate(seeds, random);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}
} // namespace
