#include "editor/undoredo/EditorEntityCommand.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/TypeTest.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/WorldServices.h"
#include "core/serialization/JsonSerializer.h"
#include "editor/undoredo/EntityCommandHost.h"

namespace
{
bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// For each position, whether strtoll reads a non-zero value from the text starting there. Worked out
// from the end in one pass, so that a very long name costs linear time.
std::vector<bool> ReadsNonZeroFrom(const std::string& sText)
{
    const size_t uiSize = sText.size();
    std::vector<bool> vNonZero(uiSize, false);
    for (size_t index = uiSize; index-- > 0;)
    {
        const char c = sText[index];
        const bool bNextIsNumberStart =
            index + 1 < uiSize && (IsDigit(sText[index + 1]) || IsSign(sText[index + 1]) || IsSpace(sText[index + 1]));
        if (IsDigit(c))
            vNonZero[index] = c != '0' || (index + 1 < uiSize && IsDigit(sText[index + 1]) && vNonZero[index + 1]);
        else if (IsSign(c))
            vNonZero[index] = index + 1 < uiSize && IsDigit(sText[index + 1]) && vNonZero[index + 1];
        else if (IsSpace(c))
            vNonZero[index] = bNextIsNumberStart && vNonZero[index + 1];
    }
    return vNonZero;
}
} // namespace

EditorEntityCommand::EditorEntityCommand(const EntityCommandHost* pHost, bool bForward, bool bCreateFromType,
                                         bool bCreateFromClipboard, Entity* pSource, const rttr::type& entityClass,
                                         World* pWorld, Entity* pParent)
    : EditorStateCommand(bForward), m_pHost(pHost), m_Serializer(pWorld->GetServices()->GetJsonSerializer()),
      m_EntityClass(entityClass), m_bCreateFromType(bCreateFromType), m_bCreateFromClipboard(bCreateFromClipboard),
      m_pWorld(pWorld)
{
    if (pSource)
        m_uiEntityId = pSource->GetId();
    if (pParent)
        m_uiParentId = pParent->GetId();
    if (bCreateFromClipboard && pSource)
        m_sEntityName = pSource->GetName();
}

EditorEntityCommand* EditorEntityCommand::CreateOfType(const EntityCommandHost* pHost, const rttr::type& entityClass,
                                                       World* pWorld)
{
    return new EditorEntityCommand(pHost, true, true, false, nullptr, entityClass, pWorld, nullptr);
}

EditorEntityCommand* EditorEntityCommand::CreatePaste(const EntityCommandHost* pHost, Entity* pSelected)
{
    return new EditorEntityCommand(pHost, true, false, true, pSelected, rttr::type::get(*pSelected),
                                   pSelected->GetWorld(), pSelected->GetParent());
}

EditorEntityCommand* EditorEntityCommand::CreateDestroy(const EntityCommandHost* pHost, Entity* pEntity)
{
    return new EditorEntityCommand(pHost, false, false, false, pEntity, rttr::type::get(*pEntity),
                                   pEntity->GetWorld(), pEntity->GetParent());
}

std::string EditorEntityCommand::MakeUniqueName(const std::string& sName)
{
    if (sName.empty())
        return "_1";
    const std::vector<bool> vNonZero = ReadsNonZeroFrom(sName);
    // The number ends the name; the scan never passes the first character, so a name made only of
    // digits becomes a name of its own followed by "_1".
    size_t uiStop = sName.size() - 1;
    while (uiStop > 0 && (vNonZero[uiStop] || sName[uiStop] == '0'))
        --uiStop;
    if (uiStop == 0)
        return sName + "_1";
    const std::string sNumber = sName.substr(uiStop + 1);
    const long long llValue = std::strtoll(sNumber.c_str(), nullptr, 10);
    // A number at the top of the range has no successor: it is kept and a new series starts.
    if (llValue == LLONG_MAX)
        return sName + "_1";
    return sName.substr(0, uiStop + 1) + std::to_string(llValue + 1);
}

void EditorEntityCommand::CreateEntity()
{
    // A parent that is gone makes the entity a root.
    Entity* pParent = FindLiveEntity(m_pWorld, m_uiParentId);
    const bool bFreshlyMade = m_bCreateFromType || m_bCreateFromClipboard;
    Entity* pEntity = MakeEntity(pParent);
    if (!pEntity)
        return;
    m_uiEntityId = pEntity->GetId();
    JsonSerializer::AddEntityToWorld(m_pWorld, pEntity);
    if (bFreshlyMade)
    {
        TakeSnapshot(pEntity);
        m_bCreateFromType = false;
        m_bCreateFromClipboard = false;
    }
    Select(pEntity);
}

Entity* EditorEntityCommand::MakeEntity(Entity* pParent)
{
    if (m_bCreateFromType)
    {
        // What the reflection makes of another class could not be given back.
        if (!IsTypeDerived(m_EntityClass, rttr::type::get<Entity>()))
            return nullptr;
        rttr::variant made = m_EntityClass.create({m_pWorld});
        bool bConverted = false;
        Entity* pEntity = made.is_valid() ? made.convert<Entity*>(&bConverted) : nullptr;
        if (!bConverted)
            return nullptr;
        m_sEntityName = pEntity->GetName();
        return pEntity;
    }
    if (m_bCreateFromClipboard)
    {
        const rapidjson::Value* pClipboard = m_pHost ? m_pHost->GetClipboard() : nullptr;
        Entity* pEntity = pClipboard ? m_Serializer.ReadEntity(*pClipboard, m_pWorld, true, pParent) : nullptr;
        if (!pEntity)
            return nullptr;
        m_sEntityName = MakeUniqueName(m_sEntityName);
        pEntity->SetName(m_sEntityName);
        return pEntity;
    }
    if (!m_bSnapshotTaken)
        return nullptr;
    Entity* pEntity = m_Serializer.ReadEntity(m_Snapshot, m_pWorld, false, pParent);
    if (pEntity)
        pEntity->SetName(m_sEntityName);
    return pEntity;
}

void EditorEntityCommand::DestroyEntity()
{
    Entity* pEntity = FindLiveEntity(m_pWorld, m_uiEntityId);
    if (!pEntity)
        return;
    m_sEntityName = pEntity->GetName();
    if (!m_bSnapshotTaken)
        TakeSnapshot(pEntity);
    m_pWorld->RemoveEntity(pEntity);
}

void EditorEntityCommand::TakeSnapshot(Entity* pEntity)
{
    rapidjson::Document fresh(rapidjson::kObjectType);
    m_Snapshot.Swap(fresh);
    if (m_bCreateFromType || m_bCreateFromClipboard)
    {
        // A new entity has not been through a pre-tick: applying its queued components here would
        // keep the world's systems from ever receiving them, so the queued ones are written as well.
        m_Serializer.WriteEntity(pEntity, m_Snapshot, m_Snapshot.GetAllocator());
        AppendPendingComponents(pEntity, m_Snapshot);
    }
    else
    {
        // An entity about to be destroyed: its queued additions and removals are settled first.
        ApplyQueuedComponents(pEntity);
        m_Serializer.WriteEntity(pEntity, m_Snapshot, m_Snapshot.GetAllocator());
    }
    m_bSnapshotTaken = true;
}

void EditorEntityCommand::ApplyQueuedComponents(Entity* pEntity)
{
    pEntity->UpdateComponents();
    for (Entity* pChild : pEntity->GetChildren())
        ApplyQueuedComponents(pChild);
}

void EditorEntityCommand::AppendPendingComponents(Entity* pEntity, rapidjson::Value& json)
{
    JsonAllocator& allocator = m_Snapshot.GetAllocator();
    const auto components = json.FindMember("Components");
    if (components != json.MemberEnd() && components->value.IsArray())
    {
        for (Component* pPending : pEntity->GetPendingComponents())
        {
            rapidjson::Value item;
            m_Serializer.WriteComponent(pPending, item, allocator);
            components->value.PushBack(item, allocator);
        }
    }
    // The writer lists the children in the entity's order.
    const auto children = json.FindMember("Children");
    if (children == json.MemberEnd() || !children->value.IsArray())
        return;
    const std::vector<Entity*>& vChildren = pEntity->GetChildren();
    for (rapidjson::SizeType index = 0; index < children->value.Size() && index < vChildren.size(); ++index)
        AppendPendingComponents(vChildren[index], children->value[index]);
}

void EditorEntityCommand::Select(Entity* pEntity) const
{
    if (m_pHost && m_pWorld->GetServices()->GetWorldManager().GetCurrentWorld() == m_pWorld)
        m_pHost->SelectEntity(pEntity);
}
