#pragma once
// Whole-file writes and reads beside the file system under test, to set up and check what it sees.
#include <fstream>
#include <iterator>
#include <string>

inline void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary);
    file << content;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
