#pragma once
// Where the voxel pass takes a box's depth from. The pass draws a box as its faces towards the
// camera and marches the colour volume behind them, and every box marches the one volume all boxes
// share. So of the boxes a pixel's ray meets, the one whose face the ray reaches first among those
// whose march finds a solid cell has the nearest hit of them all: a nearer hit in another box lies
// inside this one, between its face and its hit, where its own march would have found it. The depth
// of a box's face therefore orders the boxes as the depth of their hits does, and the pass can draw
// a box at the depth of its face, which the device tests before the shader runs, so that a pixel
// hidden by what is already drawn is never shaded.
//
// That takes the face to be where the ray enters the box. Under an orthographic camera, and with
// the camera near a box but outside it, the vertex stage draws the box's far faces at depth 0 (a ray
// from inside the box starts in it, where 0 is right): those boxes take the depth of their hit.
// So do all boxes of an image with particles, whose fragments may show a particle instead.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "core/platform/rendering/RenderRecords.h"

// Gives the records in the order the pass draws them: those taking their hit's depth first and those
// drawn at their faces' depth after them, each group in the order it had; returns how many take
// their hit's depth. The camera position is in the volume's cells, as the records are. The ordered
// list is rewritten in place, so that one kept from frame to frame needs no new memory.
uint32_t OrderByDepthSource(const std::vector<VoxelModelRecord>& vRecords, const glm::vec3& camera, bool bOrthographic,
                            std::vector<VoxelModelRecord>& vOrdered);
