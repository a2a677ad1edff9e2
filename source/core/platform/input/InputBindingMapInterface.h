#pragma once
// An owner of binding maps.
class InputBindingMapCollection;

class InputBindingMapInterface
{
public:
    virtual ~InputBindingMapInterface() = default;
    virtual InputBindingMapCollection& GetBindingMaps() = 0;
};
