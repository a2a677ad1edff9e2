#pragma once
// The brick occupancy as the back end keeps it: updated only from what the colour volume's writers
// reported to the render context. A writer that forgets to report leaves it behind a rebuild.
#include <gtest/gtest.h>

#include "core/platform/rendering/BrickOccupancy.h"
#include "core/platform/rendering/RenderContext.h"

class KeptOccupancy
{
public:
    // Takes the reported changes, as a voxel image does before it is drawn.
    void Take(RenderContext& context)
    {
        m_Occupancy.Apply(context.GetColorCells(), context.GetVolumeSize(), context.GetColorVolumeChanges());
        context.GetColorVolumeChanges().Clear();
    }

    // Takes the reported changes and compares the result with a rebuild from the whole volume.
    ::testing::AssertionResult TakeAndCompare(RenderContext& context)
    {
        Take(context);
        BrickOccupancy rebuilt;
        rebuilt.Rebuild(context.GetColorCells(), context.GetVolumeSize());
        const std::vector<uint32_t>& kept = m_Occupancy.GetWords();
        const std::vector<uint32_t>& expected = rebuilt.GetWords();
        if (kept.size() != expected.size())
            return ::testing::AssertionFailure() << kept.size() << " words kept, " << expected.size() << " rebuilt";
        for (size_t index = 0; index < kept.size(); ++index)
            if (kept[index] != expected[index])
                return ::testing::AssertionFailure() << "word " << index << " is " << std::hex << kept[index]
                                                     << ", a rebuild gives " << expected[index];
        return ::testing::AssertionSuccess();
    }

private:
    BrickOccupancy m_Occupancy;
};
