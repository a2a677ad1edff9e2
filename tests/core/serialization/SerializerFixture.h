#pragma once
// A serializer over an in-memory file system with its own log, and helpers that turn JSON text into
// a document and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Logger.h"
#include "core/Settings.h"
#include "core/serialization/JsonSerializer.h"
#include "support/InMemoryFileSystem.h"

class SerializerFixture : public ::testing::Test
{
protected:
    SerializerFixture() { m_Serializer.SetFileSystem(&m_FileSystem); }

    // The messages logged from the given entry on.
    std::vector<std::string> LoggedMessages(size_t firstEntry = 0) const
    {
        std::vector<std::string> messages;
        const auto& entries = m_Logger.GetEntries();
        for (size_t i = firstEntry; i < entries.size(); ++i)
        {
            const auto& pEntry = entries[i];
            EXPECT_EQ(pEntry->m_Level, 2);
            EXPECT_EQ(pEntry->m_sCategory, "JsonSerializer");
            messages.push_back(pEntry->m_sMessage);
        }
        return messages;
    }

    rapidjson::Document Parse(const std::string& text)
    {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        EXPECT_FALSE(document.HasParseError()) << text;
        return document;
    }

    Settings m_Settings;
    Logger m_Logger;
    InMemoryFileSystem m_FileSystem;
    JsonSerializer m_Serializer{&m_Settings, &m_Logger};
};

// Compares two JSON texts character for character, except that numbers compare by their parsed value.
::testing::AssertionResult SameJsonText(const std::string& expected, const std::string& actual);
