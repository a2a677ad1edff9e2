#pragma once
// The JSON form of each plain value kind (booleans, strings, lists of strings, numbers, vectors,
// colours, preference pairs), with its writer and its reader side by side so that the two cannot drift apart. Kinds that
// need the serializer's context (references, reflected classes, enumerations, containers) are not here.
#include <glm/vec3.hpp>
#include <rapidjson/document.h>
#include <rapidjson/writer.h>
#include <rttr/type>

#include "core/serialization/TextOutput.h"
#include "core/serialization/TypedAccess.h"

class ValueCodecs
{
public:
    using Allocator = rapidjson::Document::AllocatorType;
    // A value is written as events, either straight into text or into a document that builds it.
    using TextWriter = rapidjson::Writer<TextOutput>;

    struct Codec
    {
        void Write(const rttr::variant& value, TextWriter& writer) const { m_pWriteText(value, writer); }
        void Write(const rttr::variant& value, rapidjson::Document& builder) const { m_pWriteDocument(value, builder); }
        // The value of a property with typed access, from its object (of the accessors' class).
        void Write(const TypedAccess& access, const void* pObject, TextWriter& writer) const
        {
            m_pWriteTypedText(access, pObject, writer);
        }
        void Write(const TypedAccess& access, const void* pObject, rapidjson::Document& builder) const
        {
            m_pWriteTypedDocument(access, pObject, builder);
        }

        void (*m_pWriteText)(const rttr::variant& value, TextWriter& writer);
        void (*m_pWriteDocument)(const rttr::variant& value, rapidjson::Document& builder);
        void (*m_pWriteTypedText)(const TypedAccess& access, const void* pObject, TextWriter& writer);
        void (*m_pWriteTypedDocument)(const TypedAccess& access, const void* pObject, rapidjson::Document& builder);
        // False, with the output untouched, when the JSON is not of a form the kind accepts.
        bool (*m_pRead)(const rapidjson::Value& json, rttr::variant& out);
        // The same straight into the holder's property, without a variant of the value; false when the
        // JSON was refused or the property did not take the value.
        bool (*m_pReadInto)(const rapidjson::Value& json, const rttr::property& property, const rttr::instance& holder);
        // The same through the property's typed access on its object (of the accessors' class).
        bool (*m_pReadTyped)(const rapidjson::Value& json, const TypedAccess& access, void* pObject);
    };

    // Null for a type that is no plain value kind.
    static const Codec* Find(const rttr::type& type);
    // The vector kind's reader on its own, for values read without the reflection.
    static bool ReadVector(const rapidjson::Value& json, glm::vec3& outVector);
};
