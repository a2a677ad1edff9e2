#pragma once
// The API-neutral kind of a sound resource.
#include "resources/ReferenceObject.h"

class SoundReference : public ReferenceObject
{
public:
    using ReferenceObject::ReferenceObject;
};
