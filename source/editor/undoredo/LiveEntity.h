#pragma once
// Commands find the entities they change again by id each time they run. An entity counts while it is
// active or still pending (created in this frame), and not once it has been torn down.
#include <cstdint>

class Entity;
class World;

inline constexpr uint64_t kNoEntityId = static_cast<uint64_t>(-1);

// Null for kNoEntityId, for a null world and for an entity that is gone.
Entity* FindLiveEntity(const World* pWorld, uint64_t uiId);
