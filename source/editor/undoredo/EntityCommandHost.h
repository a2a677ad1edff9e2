#pragma once
// What the entity commands need from the editor that pushes them: the copied entity to paste and the
// selection to move to an entity they create. The Editor keeps one, made with its own two callbacks.
#include <functional>
#include <utility>

#include <rapidjson/fwd.h>

class Entity;

class EntityCommandHost
{
public:
    // Null while nothing has been copied.
    using ClipboardSource = std::function<const rapidjson::Value*()>;
    using Selector = std::function<void(Entity*)>;

    EntityCommandHost(ClipboardSource clipboard, Selector select)
        : m_Clipboard(std::move(clipboard)), m_Select(std::move(select))
    {
    }

    const rapidjson::Value* GetClipboard() const { return m_Clipboard ? m_Clipboard() : nullptr; }
    void SelectEntity(Entity* pEntity) const
    {
        if (m_Select)
            m_Select(pEntity);
    }

private:
    ClipboardSource m_Clipboard;
    Selector m_Select;
};
